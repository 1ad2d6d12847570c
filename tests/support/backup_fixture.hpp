#pragma once
// A backup file as the export writes it. Header-only so the fuzz seeds start
// from the backup the tests read.
#include <string_view>

namespace test_support {

// Entries and preferences as an export writes them: `managed` and every
// `cover` null, `uninstallStarted` false.
inline constexpr std::string_view BACKUP_FIXTURE = R"({
  "version": 1,
  "entries": [
    {
      "gameId": "custom-1700000000000",
      "title": "My Game",
      "executable": "C:\\Games\\game.exe",
      "sha256": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "addedAt": 1700000000000,
      "arguments": [
        "--windowed"
      ],
      "workingDirectory": null,
      "versionLabel": "",
      "custom": true,
      "managed": null,
      "uninstallStarted": false
    }
  ],
  "preferences": {
    "version": 1,
    "games": {
      "custom-1700000000000": {
        "achievements": {},
        "favorite": true,
        "wishlist": false,
        "wishlistAddedAt": 0,
        "hidden": false,
        "ignored": false,
        "followed": false,
        "collections": [],
        "notes": "notes",
        "backlog": "playing",
        "cover": null,
        "pinned": false,
        "tags": [],
        "seenRelease": ""
      }
    },
    "collections": [],
    "activity": {},
    "settings": {
      "homeShelves": [
        "recent"
      ],
      "offline": false,
      "view": "grid",
      "sort": "title",
      "density": "comfortable",
      "pauseDownloadsWhilePlaying": true,
      "checkUpdatesOnStart": false,
      "downloadLimitKib": 0,
      "downloadSchedule": false,
      "downloadStart": 0,
      "downloadEnd": 360
    },
    "wishlistOrder": [],
    "discovery": {
      "includeDevelopment": true,
      "managedOnly": false,
      "platform": "",
      "excludedGenres": [],
      "queue": [],
      "cursor": 0,
      "visited": [],
      "batch": 0,
      "startedAt": 0
    }
  }
})";

}  // namespace test_support
