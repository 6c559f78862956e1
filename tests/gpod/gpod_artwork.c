/*
 * gpod_artwork: cover art through libgpod, for the tests to compare with.
 *
 *   gpod_artwork write DIR MODEL R G B TRACKS
 *     makes the device folder DIR for model number MODEL (its SysInfo states it), with TRACKS
 *     tracks of which the first has cover art: a 300x240 picture of the colour R G B. libgpod
 *     writes the iTunesDB, the ArtworkDB and the .ithmb files.
 *   gpod_artwork read DIR
 *     parses the device folder DIR and prints one line per track, in order:
 *       DBID HAS_ARTWORK MHII_LINK THUMBNAILS [WIDTHxHEIGHT:R,G,B ...]
 *     each thumbnail libgpod decodes, with the colour of its centre pixel.
 * Exit status 0 when done.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gpod/itdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int Write(const char* dir, const char* model, int r, int g, int b, int tracks) {
  gchar* device = g_build_filename(dir, "iPod_Control", "Device", NULL);
  gchar* music = g_build_filename(dir, "iPod_Control", "Music", "F00", NULL);
  gchar* itunes = g_build_filename(dir, "iPod_Control", "iTunes", NULL);
  gchar* artwork = g_build_filename(dir, "iPod_Control", "Artwork", NULL);
  g_mkdir_with_parents(device, 0755);
  g_mkdir_with_parents(music, 0755);
  g_mkdir_with_parents(itunes, 0755);
  g_mkdir_with_parents(artwork, 0755);
  gchar* sysinfo = g_build_filename(device, "SysInfo", NULL);
  gchar* text = g_strdup_printf("ModelNumStr: %s\n", model);
  g_file_set_contents(sysinfo, text, -1, NULL);
  g_free(text);
  g_free(sysinfo);
  g_free(artwork);
  g_free(itunes);
  g_free(music);
  g_free(device);

  Itdb_iTunesDB* itdb = itdb_new();
  itdb_set_mountpoint(itdb, dir);
  Itdb_Playlist* master = itdb_playlist_new("iPod", FALSE);
  itdb_playlist_set_mpl(master);
  itdb_playlist_add(itdb, master, -1);

  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 300, 240);
  gdk_pixbuf_fill(picture, ((guint32)r << 24) | ((guint32)g << 16) | ((guint32)b << 8) | 0xFF);
  for (int i = 0; i < tracks; ++i) {
    Itdb_Track* track = itdb_track_new();
    track->title = g_strdup_printf("Track %d", i);
    track->album = g_strdup("Album");
    track->ipod_path = g_strdup_printf(":iPod_Control:Music:F00:T%03d.mp3", i);
    track->filetype = g_strdup("MPEG audio file");
    track->size = 1000;
    track->tracklen = 1000;
    track->mediatype = ITDB_MEDIATYPE_AUDIO;
    itdb_track_add(itdb, track, -1);
    itdb_playlist_add_track(master, track, -1);
    if (i == 0 && !itdb_track_set_thumbnails_from_pixbuf(track, picture)) {
      fprintf(stderr, "gpod_artwork: no thumbnails set\n");
      return 1;
    }
  }
  GError* error = NULL;
  if (!itdb_write(itdb, &error)) {
    fprintf(stderr, "gpod_artwork: %s\n", error != NULL ? error->message : "write failed");
    return 1;
  }
  g_object_unref(picture);
  itdb_free(itdb);
  return 0;
}

static int Read(const char* dir) {
  GError* error = NULL;
  Itdb_iTunesDB* itdb = itdb_parse(dir, &error);
  if (itdb == NULL) {
    fprintf(stderr, "gpod_artwork: %s\n", error != NULL ? error->message : "parse failed");
    return 1;
  }
  for (GList* node = itdb->tracks; node != NULL; node = node->next) {
    Itdb_Track* track = node->data;
    GList* pixbufs = NULL;
    if (track->artwork != NULL && track->artwork->thumbnail != NULL) {
      pixbufs = itdb_thumb_to_pixbufs(itdb->device, track->artwork->thumbnail);
    }
    printf("%llu %u %u %u", (unsigned long long)track->dbid, (unsigned)track->has_artwork,
           (unsigned)track->mhii_link, g_list_length(pixbufs));
    for (GList* p = pixbufs; p != NULL; p = p->next) {
      GdkPixbuf* pixbuf = p->data;
      const int width = gdk_pixbuf_get_width(pixbuf);
      const int height = gdk_pixbuf_get_height(pixbuf);
      const guchar* pixel = gdk_pixbuf_get_pixels(pixbuf) +
                            (height / 2) * gdk_pixbuf_get_rowstride(pixbuf) +
                            (width / 2) * gdk_pixbuf_get_n_channels(pixbuf);
      printf(" %dx%d:%u,%u,%u", width, height, pixel[0], pixel[1], pixel[2]);
      g_object_unref(pixbuf);
    }
    g_list_free(pixbufs);
    printf("\n");
  }
  itdb_free(itdb);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 8 && strcmp(argv[1], "write") == 0) {
    return Write(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atoi(argv[7]));
  }
  if (argc == 3 && strcmp(argv[1], "read") == 0) return Read(argv[2]);
  fprintf(stderr, "usage: gpod_artwork write DIR MODEL R G B TRACKS | read DIR\n");
  return 2;
}
