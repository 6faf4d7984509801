# The web build: filled in by the browser front end.
