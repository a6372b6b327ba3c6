# Sourced by the install tests: need TOOL... ends the test when a tool is
# missing, as a skip (77) on a workstation and as a failure under CI, where
# scripts/deps.sh has installed every tool.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    if [ -n "${CI:-}" ]; then
      echo "missing tool: $tool (scripts/deps.sh installs it)" >&2
      exit 1
    fi
    echo "skipped: no $tool" >&2
    exit 77
  done
}
