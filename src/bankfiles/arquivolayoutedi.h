#pragma once

#include <QString>

// A layout definition kept in a ".lay" file: its text as it stands, one byte
// per character in Windows-1252, written under a temporary name and renamed
// when whole. A file in UTF-8 is read as such.
class TArquivoLayoutEDI final {
public:
    TArquivoLayoutEDI() = delete;

    static void Grava(const QString& caminho, const QString& definicao);
    static QString Le(const QString& caminho);
};
