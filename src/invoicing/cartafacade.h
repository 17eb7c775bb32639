#pragma once

#include "cartadao.h"

// The one door the correction-letter screen uses.
class TCartaFacade final {
public:
    TCartaFacade() = delete;
    static void SQLNotas(bool saida, QString& sql) { TCartaDAO::SQLNotas(saida, sql); }
    static void SQLCartas(bool saida, QString& sql) { TCartaDAO::SQLCartas(saida, sql); }
    static void GetNomeCliForNota(qint64 nota, QString& nome) { TCartaDAO::GetNomeCliForNota(nota, nome); }
};
