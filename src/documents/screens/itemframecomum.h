#pragma once

#include "telasdocumento.h"

#include <QString>

#include <initializer_list>

class QWidget;
class TKxDataSource;
class TKxDBEdit;
class TKxDbGrid;
class TKxLocateCode;

// Pieces the order's and the notes' item frames build the same way.
namespace itemframecomum {

// The bound edit and look-up of the document screens.
using telasdocumento::Edit;

using telasdocumento::Busca;

using telasdocumento::Preferencia;

// A text as an SQL literal, its quotes doubled.
QString Aspas(const QString& texto);

struct ColunaItem {
    const char* campo;
    const char* titulo;  // UTF-8
    int largura;
};

// Replaces the item grid's columns by these, in this order.
void ColunasItens(TKxDbGrid* grade, std::initializer_list<ColunaItem> colunas);

} // namespace itemframecomum
