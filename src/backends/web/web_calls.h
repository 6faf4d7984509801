// The program's calls out to the page, defined in web_library.js (each one's contract is there).
// Texts are UTF-8 with their size; numbers that may exceed an int are doubles.
#pragma once

#include <cstdint>

extern "C" {

void pelmorvian_web_ready(void* handle, double scriptLimit, double keyLimit);
void pelmorvian_web_stop_listening();

// The waits: each returns once the page has had its turn.
void pelmorvian_web_await_key();
void pelmorvian_web_yield();
void pelmorvian_web_sleep(unsigned ms);
// On the build with JavaScript Promise Integration only.
void pelmorvian_web_start(void (*program)(void*), void* context);

void pelmorvian_web_show(const std::uint8_t* rgba, int width, int height, int top, int rows);
void pelmorvian_web_report(double keysTaken, int waiting);
void pelmorvian_web_unlock_audio();
void pelmorvian_web_log_tone(int frequency, double ticks, double start);
void pelmorvian_web_sound(int frequency, double seconds);
void pelmorvian_web_run(double runs);
void pelmorvian_web_replaying(int replaying);
void pelmorvian_web_recorded(const char* text, int size, int fromLesson);
void pelmorvian_web_caption(const char* text, int size);
void pelmorvian_web_progress(double step, double steps, double keysDone, double keys);
void pelmorvian_web_replay_paused(int stepPoint);
void pelmorvian_web_goal(const char* task, int taskSize, double number, double goals, const void* handle,
                         const char* curves, int curvesSize);
void pelmorvian_web_said(const char* text, int size);
void pelmorvian_web_option_refused(const char* text, int size);
void pelmorvian_web_message_area(const char* text, int size);
void pelmorvian_web_described(const char* text, int size);
void pelmorvian_web_functions(const float* numbers, const char* types, int typesSize, int linked, const char* allTypes,
                              int allTypesSize, const char* curves, int curvesSize, const char* features,
                              int featuresSize, const void* handle);
void pelmorvian_web_refused(const char* text, int size);
void pelmorvian_web_ended(int exitCode);
}
