#pragma once

class QEvent;
class QWidget;

// Input the program itself gives a page (the paste commands' typing) is
// announced to the page's view first. A browser page takes what a page does
// in answer to input for the user's own doing (opening another program, say);
// after an announcement it knows the latest input was not the user's.
void announceProgramInput(QWidget *view);
bool isProgramInputAnnouncement(const QEvent *event);
