#pragma once

// Whether a cell of a GTK list tells a screen reader that it can be used. GTK's cells of text say
// "sensitive" and "enabled" whatever their renderer shows: a greyed row would be heard as usable
// but for its tick. A cell marked here says it is not, for as long as it lives.

// `cell` is the cell's accessible object (an AtkObject); it is marked or unmarked.
void setCellUsable(void* cell, bool usable);
