# Sourced by the binding tests: makes a blank device in the folder $1 and hands it to the
# library, which reads its drive table from the environment once loaded, as the removable drive
# E: (HALYARD_DEVICE_FOLDER names the folder for the tests' own checks). Its database is of the
# earlier kind (three data sets, tests/data/blank-three-data-sets.itdb), which the first exports'
# add and delete also write, beside their music folder F23; the tests of KvInitDevice put it
# aside for the while.
mkdir -p "$1/iPod_Control/iTunes" "$1/iPod_Control/Music/F23"
cp "$HALYARD_TEST_DATA/blank-three-data-sets.itdb" "$1/iPod_Control/iTunes/iTunesDB"
export HALYARD_EMULATED_DRIVES="E=removable:$1"
export HALYARD_DEVICE_FOLDER="$1"
