// Window and command ids of a page.
#pragma once

enum PageId {
  kFirstMainButtonId = 100,  // buttons of the main dialog, in script order
  kFirstSubButtonId = 150,   // buttons of the sub-dialog
  kFirstFieldId = 200,       // controls of the fields of the part being built
  kFirstMainElementId = 300,
  kFirstSubElementId = 350,
  kEnterCommandId = 400,  // Enter key (accelerator on themed pages)
  kAltCommandId = 401,    // Alt key (accelerator on themed pages)
  kTimerId = 403,         // the frame's timer
  kStartCommandId = 405,  // posted once by the application's start-up
};
