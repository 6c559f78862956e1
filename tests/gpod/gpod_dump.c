/*
 * gpod_dump: prints what libgpod reads from one database file, for the tests to compare with.
 *
 *   gpod_dump FILE
 *
 * One line per record, tab-separated:
 *   track    ID  SIZE  TITLE  IPOD_PATH
 *   playlist MPL NAME  MEMBER_COUNT      (MPL is 1 for the master playlist, else 0)
 *   member   ID                          (the members of the playlist line above, in order)
 * Exit status 0 when the file parsed, 2 when libgpod refused it (its message goes to stderr).
 */
#include <gpod/itdb.h>
#include <stdio.h>

static const char* OrEmpty(const char* text) {
  return text != NULL ? text : "";
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: gpod_dump FILE\n");
    return 1;
  }
  GError* error = NULL;
  Itdb_iTunesDB* db = itdb_parse_file(argv[1], &error);
  if (db == NULL) {
    fprintf(stderr, "gpod_dump: %s\n", error != NULL ? error->message : "parse failed");
    if (error != NULL) g_error_free(error);
    return 2;
  }
  for (GList* node = db->tracks; node != NULL; node = node->next) {
    const Itdb_Track* track = node->data;
    printf("track\t%u\t%u\t%s\t%s\n", track->id, track->size, OrEmpty(track->title),
           OrEmpty(track->ipod_path));
  }
  for (GList* node = db->playlists; node != NULL; node = node->next) {
    Itdb_Playlist* playlist = node->data;
    printf("playlist\t%d\t%s\t%u\n", itdb_playlist_is_mpl(playlist) ? 1 : 0,
           OrEmpty(playlist->name), g_list_length(playlist->members));
    for (GList* member = playlist->members; member != NULL; member = member->next) {
      const Itdb_Track* track = member->data;
      printf("member\t%u\n", track->id);
    }
  }
  itdb_free(db);
  return 0;
}
