/*
 * gpod_write: writes a database with libgpod, for the tests to read.
 *
 *   gpod_write FILE TRACK...
 *
 * Each TRACK is "TITLE|IPOD_PATH|SIZE|FILETYPE" (IPOD_PATH with ':' separators, as the device
 * stores it; FILETYPE such as "MPEG audio file"). The database gets every track in the given
 * order, a master playlist holding all of them and a playlist "Odd" holding the first, third, ...
 * track. The file type code is taken from the path's extension, as the device's own software
 * stores it (".mp3" gives "MP3 "). libgpod numbers the tracks itself while writing; gpod_dump shows
 * the numbers it chose. Exit status 0 when written.
 */
#include <gpod/itdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* "MP3 " as a little-endian integer whose most significant byte is the first letter. */
static guint32 FileTypeCode(const char* ipodPath) {
  const char* dot = strrchr(ipodPath, '.');
  if (dot == NULL) return 0;
  guint32 code = 0;
  const char* letter = dot + 1;
  for (int i = 0; i < 4; ++i) {
    unsigned char c = *letter != '\0' ? (unsigned char)g_ascii_toupper(*letter++) : ' ';
    code = (code << 8) | c;
  }
  return code;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gpod_write FILE TRACK...\n");
    return 1;
  }
  Itdb_iTunesDB* db = itdb_new();
  Itdb_Playlist* master = itdb_playlist_new("iPod", FALSE);
  itdb_playlist_set_mpl(master);
  itdb_playlist_add(db, master, -1);
  Itdb_Playlist* odd = itdb_playlist_new("Odd", FALSE);
  itdb_playlist_add(db, odd, -1);

  for (int i = 2; i < argc; ++i) {
    gchar** fields = g_strsplit(argv[i], "|", 4);
    if (g_strv_length(fields) != 4) {
      fprintf(stderr, "gpod_write: bad track \"%s\"\n", argv[i]);
      g_strfreev(fields);
      itdb_free(db);
      return 1;
    }
    Itdb_Track* track = itdb_track_new();
    track->title = g_strdup(fields[0]);
    track->ipod_path = g_strdup(fields[1]);
    track->size = (guint32)strtoul(fields[2], NULL, 10);
    track->filetype = g_strdup(fields[3]);
    track->filetype_marker = FileTypeCode(fields[1]);
    track->tracklen = 180000;
    track->mediatype = ITDB_MEDIATYPE_AUDIO;
    g_strfreev(fields);
    itdb_track_add(db, track, -1);
    itdb_playlist_add_track(master, track, -1);
    if ((i - 2) % 2 == 0) itdb_playlist_add_track(odd, track, -1);
  }

  GError* error = NULL;
  if (!itdb_write_file(db, argv[1], &error)) {
    fprintf(stderr, "gpod_write: %s\n", error != NULL ? error->message : "write failed");
    if (error != NULL) g_error_free(error);
    itdb_free(db);
    return 2;
  }
  itdb_free(db);
  return 0;
}
