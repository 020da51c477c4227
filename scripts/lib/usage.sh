# shellcheck shell=bash
# usage FILE: prints a script's help, the comment block that opens it (after its #! line, but a
# directive to shellcheck), each line's "# " taken off; it ends at the first line that is no
# comment, so the help never drifts from the block as lines are added.
usage() {
  sed -n '2,/^[^#]/{/^# shellcheck /d;/^#/s/^# \{0,1\}//p}' "$1"
}
