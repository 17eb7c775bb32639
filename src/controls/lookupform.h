#pragma once

#include "kxsearchsql.h"
#include "singlebutton.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TKxConnection;
class TKxDBLookupComboBox;
class TLookUpFrm;

// The search button: opens the generic search form over a SELECT given by the
// screen and returns one column of the picked row to the control beside it.
// With AgregateForm the search form's controls are moved into the button's
// parent and stay there (the search page of the register screens).
class TLookUpForm : public TSingleButton {
    Q_OBJECT
public:
    explicit TLookUpForm(QWidget* parent = nullptr);
    ~TLookUpForm() override;

    TKxConnection* Connection() const { return m_connection; }
    void SetConnection(TKxConnection* value) { m_connection = value; }

    // The search statement; screens change its lines before Execute.
    QStringList& SQL() { return m_sql; }
    void SetSQL(const QStringList& lines);
    // The statement's parameters, read again from SQL; their values are bound.
    TKxSearchParams& Parameters();

    // Where the picked value goes; setting one clears the other two and puts
    // the button beside that control.
    QLineEdit* ReturnToEdit() const;
    void SetReturnToEdit(QLineEdit* value);
    QComboBox* ReturnToCombo() const;
    void SetReturnToCombo(QComboBox* value);
    TKxDBLookupComboBox* ReturnToLookUp() const;
    void SetReturnToLookUp(TKxDBLookupComboBox* value);

    QString ReturnFromField;
    QLabel* TLabel() const;
    void SetTLabel(QLabel* value);
    QString AtribFieldLabel;
    QString Title = QStringLiteral("Pesquisar ...");
    bool SelectField = true;
    QString DefaultField;
    QString DefaultSearch;
    bool AutoExec = false;
    QString VisibleColumns;
    QStringList ColumnsCaptions;
    bool AgregateForm = false;
    bool TopAccel = true;
    QString AdditionalWhere;
    bool CheckBoxes = false;
    bool UseOrderBy = false;
    bool ShowButtons = true;
    bool ShowStatusBar = true;
    bool ShowFilters() const { return m_showFilters; }
    // Showing the filters also turns AutoExec on.
    void SetShowFilters(bool value);
    bool ShowNavigator = true;

    std::function<void(TLookUpForm*)> BeforeExecute;
    std::function<void(TLookUpForm*)> AfterExecute;
    std::function<void(TLookUpForm*)> OnChange;
    std::function<void(TLookUpForm*)> OnDblClick;
    // Just before each search; may rewrite the statement.
    std::function<void(TLookUpForm*, QString& sql)> BeforeActiveQuery;

    // Read by the screens after a search.
    QString ValorSelecionado;
    bool Cancelado = false;
    QStringList Selecionados;
    // "NAME\"Title\",OTHER\"Other title\"": titles the code lookups give the columns.
    QString TitulosColunas;
    // The user part of the embedded form's settings file names.
    QString UsuarioConfig;

    // Runs the search (also on a click). Errors: "ADOConnection não definido!",
    // "Comando SQL não definido!", "O tamanho do Formulário ou Panel é muito pequeno!".
    void Execute();
    // An embedded search in place takes the properties again and, with AutoExec, searches again.
    void RefreshSearch();
    // A column of the current result row as text; "" when there is none.
    QString GetFieldValue(const QString& name) const;
    TLookUpFrm* Form() const { return m_form.get(); }
    bool Running() const { return m_running; }

    // Runs a modal search form and answers the dialog's result; tests replace it
    // to drive the form without a modal loop.
    static std::function<int(TLookUpFrm*)> ModalRunner;

private:
    void PlaceBeside(QWidget* control);
    void HandToForm();

    QPointer<TKxConnection> m_connection;
    QStringList m_sql;
    TKxSearchParams m_params;
    QPointer<QLineEdit> m_returnToEdit;
    QPointer<QComboBox> m_returnToCombo;
    QPointer<TKxDBLookupComboBox> m_returnToLookUp;
    QPointer<QLabel> m_label;
    bool m_showFilters = true;
    bool m_running = false;
    std::unique_ptr<TLookUpFrm> m_form;
};
