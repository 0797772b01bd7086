// The look of the windows' file lists (the main window's LOG and output lists, the favourite
// tracks, the shapefile archives, the geotagging window's generated files): Arial 14 pixels,
// pure blue text, names underlined as links are, the LOG list excepted.
#pragma once

#include <QFont>

class QWidget;

// Gives the list that font and text colour; returns the font set, for measuring its rows.
QFont SetFileListLook(QWidget* list, bool underline = true);
