# Sourced by the end-to-end runs that must not run as root (sway and Chromium refuse it): with
# $work set, sets $runner and the command prefix as_runner that runs as that user. As root the
# run drops to a dedicated user, tarven-e2e, who is given $work; otherwise it runs as the caller.
runner=$(id -un)
as_runner=()
if [ "$(id -u)" -eq 0 ]; then
  runner=tarven-e2e
  id "$runner" > /dev/null 2>&1 || useradd --create-home --shell /bin/bash "$runner"
  chown -R "$runner:" "$work"
  as_runner=(setpriv "--reuid=$runner" "--regid=$runner" --init-groups)
fi
chmod 755 "$work"
