#pragma once

#include "formpadraogeral.h"

#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// The payable titles held for approval, one step at a time: the opening
// action chooses the step (approval limit 23 -> 25, fiscal 25 -> 24,
// controllership 24 -> 1). The ticked titles move one step each, the list
// is read again, and the user's column layout is kept in a file of his own.
class TFrmAprovacaoTitulos final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmAprovacaoTitulos(QWidget* parent = nullptr);
    ~TFrmAprovacaoTitulos() override;

    struct TEtapa {
        const char* Acao;
        const char* Legenda;
        int Situacao;
        int Proxima;
    };
    // The step of an opening action; the first one for an unknown action.
    static TEtapa EtapaDaAcao(const QString& acao);
    TEtapa Etapa() const { return m_etapa; }
    TKxDataSet* Titulos() const { return m_titulos.get(); }
    // "FrmAprovacao_" + user + ".cfg" in the user's configuration folder.
    static QString ArquivoColunas();

    // --- handlers, also for tests
    void AbreTitulos();
    void CbBuscaChange();
    void CkbTodosClick();
    void DbgTitulosDblClick();
    void BtnAprovarClick();
    void Salvar1Click();
    void CarregaColunas();

    QComboBox* CbBusca;
    QLineEdit* EdtBusca;
    QCheckBox* CkbTodos;
    TKxDbGrid* DbgTitulos;
    QPushButton* BtnAprovar;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    TEtapa m_etapa;
    std::unique_ptr<TKxDataSet> m_titulos;
    TKxDataSource* m_ds;
};
