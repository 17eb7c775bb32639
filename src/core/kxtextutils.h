#pragma once

#include <QString>

// Text routines in the system's conventions. Positions count from 1, as in the
// texts users and layouts speak of; counts past either end are cut, never thrown.

QString StrLeft(const QString& text, int count);
QString StrRight(const QString& text, int count);
// Shorter texts are filled to the length; longer texts are cut to their first
// `length` characters (both): PadLeft("567890", 5, '0') is "56789".
QString PadLeft(const QString& text, int length, QChar fill = u' ');
QString PadRight(const QString& text, int length, QChar fill = u' ');
QString ReplicateStr(const QString& text, int count);
QString Spaces(int count);
// Deletes `count` characters at `position` and puts `insert` there.
QString StrReplaceAt(const QString& text, int position, int count, const QString& insert);
bool IsBlank(const QString& text);
// The text without any occurrence of each of the characters.
QString RemoveChars(const QString& text, const QString& characters);
// The same result under the other name the system has always used.
QString DeleteChars(const QString& text, const QString& characters);
// Without "#", ",", "-", "." and "/", trimmed: masked CPF, CNPJ, postal codes, phones.
QString RemoveMaskChars(const QString& text);
QString OnlyDigits(const QString& text);
// Upper case with the accents of Portuguese taken off (À Á Â Ã Ç É Ê Í Ó Ô Õ Ú).
QString RemoveAccents(const QString& text);
QString Capitalize(const QString& text);
// 1-based position of the last / first occurrence, 0 when absent.
int LastPos(const QString& substring, const QString& text);
int WidePos(const QString& substring, const QString& text);

// Cuts the text into lines of at most `width` characters, breaking also at line
// breaks, and gives the `number`th line (1-based); `last` tells whether nothing
// remains after it. Lines are cut at the width without regard to words.
void GetTextLine(const QString& text, int number, int width, QString& line, bool& last);

// Wraps plain text in the RTF header of the memo reports: line breaks become
// paragraphs, tabs tabs, and the tags \cfBLACK ... \cfORANGE colour switches.
QString TextToRTF(const QString& text);
