#pragma once

#include <QString>

#include <initializer_list>

class TKxClientDataSet;
class TKxConnection;
class TKxDataSet;

// Small steps the finance registers and frames share over their data sets.
class TFinRegistro final {
public:
    TFinRegistro() = delete;

    // The field's text, trimmed; "" for a null.
    static QString Texto(TKxDataSet* dataSet, const char* campo);
    // The fields' texts in upper case, written only where they change.
    static void Maiusculas(TKxDataSet* dataSet, std::initializer_list<const char*> campos);
    static TKxConnection* Conexao(TKxDataSet* dataSet);
    // The session company's key; 0 without one.
    static int EmpresaDaSessao();
    // Open and being inserted or edited.
    static bool Editando(TKxClientDataSet* dataSet);
};
