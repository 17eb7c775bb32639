#pragma once

#include <QString>

#include <initializer_list>

class QWidget;
class TKxClientDataSet;
class TKxConnection;
class TKxDataSet;
class TKxDataSource;
class TLabelDBEdit;
class TLookUpForm;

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
    // Commits the transaction the data set's connection holds open, if any.
    static void Confirma(TKxDataSet* dataSet);

    // The search page's lookup form: it hands back "Código", runs only when
    // asked and sits in the page's layout.
    static TLookUpForm* CriaPesquisa(QWidget* pagina, const QString& nome);
    // The first time only (criada marks it): the search's statement, run at
    // once; a failure is shown.
    static void AbrePesquisa(bool& criada, TLookUpForm* pesquisa, const QString& sql);
    // The chosen row's "Código" as a number; -1 without one.
    static qint64 ChaveEscolhida(TLookUpForm* pesquisa);
    // A labelled edit of the field of the data source.
    static TLabelDBEdit* Edit(QWidget* pai, const char* nome, const QString& caption, TKxDataSource* dataSource,
                              const char* campo);
};
