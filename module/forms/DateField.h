#pragma once
// Date fields that take typed digits after a single click: the click selects the whole section
// (day, month or year) under the mouse, so that the digits typed next replace it. A full
// section with the caret inside would refuse them, silently.
//
//   QDateEdit* date = new QDateEdit(parent);
//   selectSectionOnClick(*date);
//
// UI thread only.

class QDateTimeEdit;

// Installs the behaviour above on `edit` for its lifetime.
void selectSectionOnClick(QDateTimeEdit& edit);
