# The install engine on the sample product: start-up with variables from the machine's registry and
# the command line, then a user's walk through the dialogs (and one with a failing copy step), as the
# ordered trace of what the engine asks of the front end and of the operating system.
build=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
"$build/tools/installer_harness" --reg "$here/samples/product/machine.reg" \
  "$here/samples/product/install.xml" "$here/samples/product/walk.checks" -- -VARIABLE_MODE=demo
