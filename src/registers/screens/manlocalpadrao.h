#pragma once

#include "formpadraosql.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class QCloseEvent;
class QWidget;
class TDmLocal;
class TKxDataSet;
class TKxDataSource;
class TLookUpForm;

// What the geography and holiday registers share: a search list whose chosen
// key opens the record on the data page (-1 when none: an empty page on which
// New works), an edit panel open only while a record is being inserted or
// edited, the checks of the record as one list run in screen order, and the
// commit of the default connection's transaction after a save or a delete.
//
// A descendant creates its controls in pnlEdit, binds them to DS, gives the
// search statement and its checks, and says where the focus goes.
class TManLocalPadrao : public TFormPadraoSql {
    Q_OBJECT
public:
    // The screen's data set is `dataSet` of its own data module; the search
    // list returns `campoRetorno`, which opens the data set through its
    // parameter `parametro`.
    TManLocalPadrao(QWidget* parent, TKxDataSet* TDmLocal::*dataSet, const QString& parametro,
                    const QString& campoRetorno);
    // The same over a data set of another data module, which the descendant owns.
    TManLocalPadrao(QWidget* parent, TKxDataSet* dataSet, const QString& parametro, const QString& campoRetorno);
    ~TManLocalPadrao() override;

    // One check of the record: the control it belongs to, whether it fails,
    // and how the user is told (a message box of its own).
    struct TRegra {
        QWidget* Control;
        std::function<bool()> Falha;
        std::function<void()> Mostra;
    };

    // The record's checks in screen order; with a control, only that control's.
    // The first failure is shown, the data page brought forward, its control
    // focused, and false answered.
    bool ValidaDados(QWidget* control = nullptr);
    // The key the search page has chosen, "-1" when none.
    QString ChaveEscolhida() const;
    TDmLocal* Dm() const { return m_dm; }
    TKxDataSet* DataSetCadastro() const { return m_dataSet; }

    TLookUpForm* LookUpForm1;
    QWidget* pnlEdit;
    TKxDataSource* DS;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

    virtual QVector<TRegra> Regras() = 0;
    // The search key as the data set's parameter takes it: an integer here.
    virtual QVariant ValorParametro(const QString& chave) const;
    // Opens the data page's data sets for the chosen key.
    virtual void AbreDados(const QString& chave);
    // Closes them (back to the search page, or the screen closing).
    virtual void FechaDados();
    // New or Edit just started: the panel is open; place the focus.
    virtual void IniciouEdicao(bool novo) = 0;
    // The panel closed after a save, a cancel or a delete.
    virtual void TerminouEdicao() {}
    // Whether a failed delete or save shows the standard error box.
    virtual bool AvisaErroExcluir() const { return false; }
    virtual bool AvisaErroGravar() const { return false; }

    // Rule helpers: a blank field of the data set and its standard message.
    bool CampoVazio(const QString& fieldName) const;
    TRegra RegraVazio(QWidget* control, const QString& fieldName, const QString& caption) const;
    // Whether the data set is inserting a new record.
    bool Inserindo() const;
    // Focus, when the control can take it (an offscreen test shows no window).
    static void Foca(QWidget* control);
    // Runs a control's own checks on leaving it (only while editing).
    void ValidaAoSair(QWidget* control);

private:
    void CriaComponentes(const QString& campoRetorno);

    TDmLocal* m_dm;
    TKxDataSet* m_dataSet;
    QString m_parametro;
    QString m_campoRetorno;
};
