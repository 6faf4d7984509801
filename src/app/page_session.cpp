// A run of the page's program: lesson replay, recording and the screen reader's text.
#include "app/page_session.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelmorvian {

PageSession::PageSession(WebPlatform& page, PageRestart start, double replayPause)
    : page_(page),
      cues_(page, replayPause),
      // The page hears of the run before the lesson's progress.
      replay_((page.beginRun(), page), std::move(start.lesson), &cues_),
      feed_(page, replay_),
      recorder_(feed_) {
  cues_.feed_ = &feed_;
  page.showReplaying(replay_.replaying());
  cues_.onWentOn = [this] { feed_.tellReplaying(); };
  recorder_.onKeep([this](const ScriptKey& k) { page_.showRecorded(k, replay_.lastFromLesson()); });
}

void PageSession::finish() {
  if (const std::optional<ScriptKey> end = recorder_.endedInPoll()) {
    page_.showRecorded(*end, replay_.lastFromLesson());
  }
}

void PageSession::PageFeed::attach(const Framebuffer& framebuffer) {
  framebuffer_ = &framebuffer;
  replay_.attach(framebuffer);
}

bool PageSession::PageFeed::look(bool now) {
  const bool replaying = replay_.replaying() && !now;
  const bool shown = page_.showForReading(replaying);
  if (replaying && !shown) return false;
  // Read as shown: only the rows the pictures changed since the last such read.
  const std::uint32_t changed = page_.takeChangedRows();
  const std::uint32_t rows = shown && exact_ ? changed : ~std::uint32_t{0};
  exact_ = shown;
  news_.rows().since(rows);
  panel_.since(rows);
  return true;
}

void PageSession::PageFeed::tell() {
  // The message area as it stands, for a page too narrow to read it on the screen.
  std::string area;
  for (const std::string& line : news_.lines(*framebuffer_)) {
    if (line.empty()) continue;
    if (!area.empty()) area += '\n';
    area += line;
  }
  if (area != messageArea_) {
    messageArea_ = std::move(area);
    page_.showMessageArea(messageArea_);
  }
  // Typed characters only echo: the line is said when Enter takes it, not letter by letter. A
  // drag's edits are not said at all: the curve moves on, and only where it stops counts. The
  // Explore panel's typed edits are not said either: the page says what it changed.
  if (!typing_) {
    if (!page_.quiet()) page_.say(news_.asked(*framebuffer_));
    if (std::string d = describeSidePanel(*framebuffer_, panel_); d != described_) {
      described_ = std::move(d);
      page_.describe(described_);
    }
  }
}

void PageSession::PageFeed::beforePause() {
  if (looked_ || !framebuffer_ || page_.live()) return;
  looked_ = look(true);
  if (looked_) tell();
}

Key PageSession::PageFeed::waitKey() {
  looked_ = framebuffer_ && !page_.live() && look(false);
  if (looked_) tell();
  return taken(replay_.waitKey(), true);
}

Key PageSession::PageFeed::taken(Key k, bool fromWait) {
  if (k.isNone()) return k;
  // The answer is on the screen until the program takes its Enter: as read at the wait, or, from
  // a poll, anew. A replay's is said with the next screen read.
  if (k.isChar(kEnterChar) && framebuffer_ && !page_.live() && !page_.quiet() && (looked_ || !replay_.replaying())) {
    if (!fromWait || !looked_) {
      exact_ = false;
      news_.rows().since(~std::uint32_t{0});
    }
    page_.say(news_.answered(*framebuffer_));
  }
  typing_ = k.isChar() && !k.isChar(kEnterChar) && !k.isChar(kEscChar);
  tellReplaying();
  return k;
}

void PageSession::PageFeed::tellReplaying() {
  if (replay_.replaying() != replaying_) {
    replaying_ = replay_.replaying();
    page_.showReplaying(replaying_);
  }
}

}  // namespace pelmorvian
