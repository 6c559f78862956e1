# Sourced by the sample host's tests (which set $data to tests/data): earlier_device DIR makes a
# blank device of the earlier kind in DIR, as the first exports write it: three data sets and
# their music folder F23 alone. Their add and delete take it, and every add goes into F23; the
# database `halyard init` has the library write, in the layout of the device's other software
# (eight data sets), is of the later kind, which they refuse.
earlier_device() {  # DIR
  mkdir -p "$1/iPod_Control/iTunes" "$1/iPod_Control/Music/F23"
  cp "$data/blank-three-data-sets.itdb" "$1/iPod_Control/iTunes/iTunesDB"
}
