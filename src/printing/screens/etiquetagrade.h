#pragma once

#include <QString>

class QPushButton;
class TKxDataSet;
class TKxDbGrid;

// The rows grid of the label printing wizards: the query's columns with a tick
// per row, the ticks written back as the rows' print marks ("SELECIONADO").
namespace etiquetagrade {

// Every column of the query but the mark (and "ORDEM" when asked), read-only.
void MontaColunas(TKxDbGrid* grade, TKxDataSet* consulta, int largura, bool ocultaOrdem);
void MarcaLinhas(TKxDbGrid* grade, TKxDataSet* consulta);
// "Marcar Todos" and "&Desmarcar Todos" on one button.
void AlternaTodos(QPushButton* botao, const QString& textoMarcar, TKxDbGrid* grade, TKxDataSet* consulta);

} // namespace etiquetagrade
