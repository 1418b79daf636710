# shellcheck shell=bash
# Sourced by the test scripts.
#   on_virtual_display COMMAND [ARGS...]   runs COMMAND on a private virtual X display of its own, as
#                                          the GUI tests need one
on_virtual_display() {
  xvfb-run -a -s "-screen 0 1024x768x24" "$@"
}
