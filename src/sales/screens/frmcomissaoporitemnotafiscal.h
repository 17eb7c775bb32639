#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TComissaoPorItemNotaFiscalHandle;
class TKxCheckList;
class TKxDataSource;
class TKxDbGrid;
class TLabelDBEdit;
class TLookUpForm;

// "Comissões por ítem / nota fiscal": the sellers of an order, note or
// contract and, for each, his share of single items with its own parameters
// and instalment marks. Nothing but the cost-range log is stored before
// Finalizar; a store that fails is shown and the dialog stays open.
class TfrmComissaoPorItemNotaFiscal final : public TGRFrmPadraoWizard {
    Q_OBJECT
    Q_PROPERTY(qint64 Documento MEMBER m_documento)
    Q_PROPERTY(qint64 Cliente MEMBER m_cliente)
    Q_PROPERTY(QDate Data MEMBER m_data)
    Q_PROPERTY(bool Contrato MEMBER m_contrato)
public:
    Q_INVOKABLE explicit TfrmComissaoPorItemNotaFiscal(QWidget* parent = nullptr);
    ~TfrmComissaoPorItemNotaFiscal() override;

    static void Executa(qint64 documento, qint64 cliente, const QDate& data, bool contrato);

    TComissaoPorItemNotaFiscalHandle* Handle() const { return m_handle.get(); }
    // Loads the working sets, once per opening.
    void Abre();
    bool Finaliza();

    void AdicionaVendedor();
    void AdicionaPesquisado(const QString& codigo);
    void RemoveVendedor();
    void AdicionaItem();
    void RemoveItem();
    void MarcaTodos();
    void DesmarcaTodos();
    void CopiaValores();
    void EditaObservacao();
    void EscopoEscolhido(const QString& escopo);
    void ValorItemMarcado(bool marcado);
    void ParcelaClicada(int indice);

    QWidget* tsVendedores;
    QWidget* tsItens;
    TKxDbGrid* grdDisponiveis;
    TKxDbGrid* grdSelecionados;
    QPushButton* btnAdiciona;
    QPushButton* btnRemove;
    TLookUpForm* btnPesquisa;
    QLineEdit* edtRetorno;
    TKxDbGrid* grdVendedoresItens;
    TKxDbGrid* grdItensDisponiveis;
    TKxDbGrid* grdItens;
    QPushButton* btnAdicionaItem;
    QPushButton* btnRemoveItem;
    QPushButton* btnMarcaTodos;
    QPushButton* btnDesmarcaTodos;
    QRadioButton* rbTodas;
    QRadioButton* rbAPartir;
    QRadioButton* rbSelecionadas;
    TLabelDBEdit* edtPercComissao;
    TLabelDBEdit* edtPercBase;
    TLabelDBEdit* edtValorFixo;
    QCheckBox* chkValorItem;
    QPushButton* btnObservacoes;
    QPushButton* btnCopiarValores;
    QGroupBox* grpParcelas;
    TKxCheckList* lstParcelas;

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void AtualizaCota();
    void AtualizaPesquisa();
    void VendedorMudou();

    std::unique_ptr<TComissaoPorItemNotaFiscalHandle> m_handle;
    TKxDataSource* m_dsDisponiveis;
    TKxDataSource* m_dsSelecionados;
    TKxDataSource* m_dsItensDisponiveis;
    TKxDataSource* m_dsItens;
    qint64 m_documento = 0;
    qint64 m_cliente = 0;
    QDate m_data;
    bool m_contrato = false;
    bool m_aberto = false;
    bool m_atualizando = false;
};
