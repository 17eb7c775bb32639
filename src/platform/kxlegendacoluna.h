#pragma once

#include <QString>

// The caption a user reads for a column the screens name nowhere: grid headers
// without a display label, the field of a composed validation message. The
// column name is cut into the words of the house's names ("NUMDOCTO" ->
// "Nº Docto.", "VALORPARCELA" -> "Valor Parcela", "FK_OPERFISICA" ->
// "Oper. Física"); the record's own key ("PK_CPAG") reads "Código". Text that
// is not a column name (lower case, spaces) comes back as it is.
QString KxLegendaDaColuna(const QString& coluna);

// A text that shows a column's name instead of a caption: all capitals with an
// underscore ("FK_EMPRESAS"), or one of the names the house's tables use that
// no caption would spell so ("NUMDOCTO", "VALORPARCELA", "APELIDO").
bool KxPareceNomeDeColuna(const QString& texto);

class TKxField;
// The caption of a field: its display label, unless that is empty or only the
// column's name again; then the caption of the column's name.
QString KxLegendaDoCampo(const TKxField* field);
