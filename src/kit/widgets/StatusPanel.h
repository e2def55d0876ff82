#pragma once

// The main window's status bar panels, left to right, named as a screen
// reader describes them. Status shows the browser's download state and short
// results ("Complete", "MESSAGE SAVED", a check run's progress), Details the
// browser's status text and a request's stages, Progress a download's
// progress.
enum class StatusPanel {
    Status = 1,
    Details = 2,
    Progress = 3,
};
