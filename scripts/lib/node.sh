# shellcheck shell=bash disable=SC2154  # $root is the sourcing script's
# The Node.js the interface's tools (Vite, Vitest, ESLint, TypeScript) run on. Sourced by the
# scripts that run them, with $root the checkout.
#
# The machine's own Node.js serves when it is new enough (scripts/check-node says which are).
# Debian 12's is not (18.20): scripts/setup then takes the official Node.js 22 build from the
# npm registry into tools/node/node_modules (its package-lock.json pins it), and the scripts
# put it first on PATH; nothing outside the checkout changes.

# The folder of the project's own Node.js program, when scripts/setup has taken it.
tavrena_project_node_dir() {
  local dir
  for dir in "$root"/tools/node/node_modules/node-linux-*/bin; do
    if [[ -x $dir/node ]]; then
      echo "$dir"
      return 0
    fi
  done
  return 1
}

# Puts the project's own Node.js first on PATH when it is there. Unlike Debian's own Node.js, the
# official build trusts only the authorities compiled into it: it is given the machine's store as
# well (where an organisation's own authority for its TLS proxy is installed), unless somebody
# already chose the extra authorities.
tavrena_system_ca_bundle=${tavrena_system_ca_bundle:-/etc/ssl/certs/ca-certificates.crt}
tavrena_use_project_node() {
  local dir
  dir=$(tavrena_project_node_dir) || return 1
  case ":$PATH:" in
    *":$dir:"*) ;;
    *) export PATH="$dir:$PATH" ;;
  esac
  if [[ -z ${NODE_EXTRA_CA_CERTS:-} && -r $tavrena_system_ca_bundle ]]; then
    export NODE_EXTRA_CA_CERTS=$tavrena_system_ca_bundle
  fi
}

tavrena_use_project_node || true
