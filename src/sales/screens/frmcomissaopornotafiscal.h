#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>

#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TComissaoPorNotaFiscalHandle;
class TKxCheckList;
class TKxDataSource;
class TKxDbGrid;
class TLabelDBEdit;
class TLookUpForm;

// "Comissão por nota fiscal": the sellers who earn commission on a whole
// order, note or contract, how each departs from his usual rule and on which
// instalments. Nothing is stored until Finalizar; a store that fails is shown
// and the dialog stays open with what was entered.
class TfrmComissaoPorNotaFiscal final : public TGRFrmPadraoWizard {
    Q_OBJECT
    Q_PROPERTY(qint64 Documento MEMBER m_documento)
    Q_PROPERTY(qint64 Cliente MEMBER m_cliente)
    Q_PROPERTY(QDate Data MEMBER m_data)
    Q_PROPERTY(bool Contrato MEMBER m_contrato)
public:
    Q_INVOKABLE explicit TfrmComissaoPorNotaFiscal(QWidget* parent = nullptr);
    ~TfrmComissaoPorNotaFiscal() override;

    // Shows the dialog modally for a document (contrato: a service contract).
    static void Executa(qint64 documento, qint64 cliente, const QDate& data, bool contrato);

    TComissaoPorNotaFiscalHandle* Handle() const { return m_handle.get(); }
    // Loads the working sets: once per opening, so that coming back from the
    // search or the observation box keeps what was entered.
    void Abre();
    // Stores in one transaction and closes; an error is shown and nothing stored.
    bool Finaliza();

    void AdicionaDisponivel();
    void AdicionaPesquisado(const QString& codigo);
    void RemoveSelecionado();
    void EditaObservacao();
    void EscopoEscolhido(const QString& escopo);
    void ParcelaClicada(int indice);

    QWidget* tsVendedores;
    TKxDbGrid* grdDisponiveis;
    TKxDbGrid* grdSelecionados;
    QPushButton* btnAdiciona;
    QPushButton* btnRemove;
    TLookUpForm* btnPesquisa;
    QLineEdit* edtRetorno;
    QGroupBox* grpComissao;
    QRadioButton* rbTodas;
    QRadioButton* rbAPartir;
    QRadioButton* rbSelecionadas;
    TLabelDBEdit* edtPercComissao;
    TLabelDBEdit* edtPercBase;
    TLabelDBEdit* edtValorFixo;
    QPushButton* btnObservacoes;
    QGroupBox* grpParcelas;
    TKxCheckList* lstParcelas;

protected:
    void FormShow() override;

private:
    void AtualizaSelecionado();
    void AtualizaPesquisa();
    void ReabreDisponiveis();

    std::unique_ptr<TComissaoPorNotaFiscalHandle> m_handle;
    TKxDataSource* m_dsDisponiveis;
    TKxDataSource* m_dsSelecionados;
    qint64 m_documento = 0;
    qint64 m_cliente = 0;
    QDate m_data;
    bool m_contrato = false;
    bool m_aberto = false;
    bool m_atualizando = false;
};
