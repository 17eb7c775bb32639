#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QGroupBox;
class QWidget;
class TKxClientDataSet;
class TKxDataSource;
class TKxDBEdit;
class TKxDbGrid;
class TKxLocateCode;
class TLookUpForm;
class TNota;
class TNotaEntrada;
class TRetornoDevolucaoHandle;

// "Retorno/Devolução de Mercadorias": goods that left on outgoing notes come
// back on one incoming note. The user filters the notes, types what comes
// back of each item (or the products it came back as), completes the note on
// the incoming-note screen; the note is saved and committed, and "Finalizar"
// offers its physical and fiscal receipts. Three actions open it: the
// ordinary return or devolution, the reception of goods processed by a third
// party (beneficiamento), and the reception of a transfer note of another
// company of the group.
class TfrmDevolucaoRetorno : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmDevolucaoRetorno(QWidget* parent = nullptr);
    ~TfrmDevolucaoRetorno() override;

    enum TModo { ModoRetorno, ModoBeneficiamento, ModoTransferencia };

    // The incoming-note screen in devolution-receipt mode, modal, on the note:
    // -1 when the user confirmed it, -2 when cancelled. Replaceable by tests.
    static std::function<int(TNotaEntrada* nota)> AbreNotaEntrada;
    // "Material Transformado": the editor on the note and the returned item;
    // answers whether the note holds an item tied to it. Replaceable by tests.
    static std::function<bool(TNota* nota, qint64 item, int modo)> EditaMaterialTransformado;
    // The item registration dialog of "Registro". Replaceable by tests.
    static std::function<void(TNotaEntrada* nota, qint64 item)> RegistraItem;
    // The question asked when the wizard is closed with its note saved.
    static const QString MsgAbandonar;

    TRetornoDevolucaoHandle* Handle() const { return m_handle.get(); }
    TModo Modo() const { return m_modo; }
    bool NotaGerada() const { return m_notaGerada; }
    // The look-up values behind the filters.
    void SetCliente(qint64 cliente);
    void SetCondPagto(int condicao);
    void SetSerie(const QString& serie);
    void SetOperacao(int operacao);
    void SetNota(qint64 nota);
    void SetEmpresa(int empresa);
    qint64 PedidoCompra() const;

    // --- handlers
    void RdoOperRealizarClick();
    void qtdDevolverExit();
    void btnAtenderTdsClick();
    void BtnEditarRetornoClick();
    void btnAjustesClick();
    void lkfPedidoCompraAfterExecute();
    void BtnRegistroClick();
    void Finaliza();

    // --- controls
    QWidget* tbsPedidos;
    QWidget* tbsAjustes;
    QWidget* TbsLoteRegistro;
    QWidget* tbsFinal;
    TKxLocateCode* pkEmpresa;
    QDateEdit* dtpEmissaoInicial;
    QDateEdit* dtpEmissaoFinal;
    QLabel* lblPeriodo;
    TKxLocateCode* FK_CLIFOR;
    TKxLocateCode* Fk_CondPagto;
    TKxLocateCode* fk_serie;
    TKxLocateCode* fk_operNota;
    QGroupBox* RdoOperRealizar;
    QRadioButton* rdoRemessa;
    QRadioButton* rdoCobranca;
    QRadioButton* rdoAmbos;
    QWidget* Panel3;
    TLookUpForm* lkup;
    QLineEdit* LocateFK_Nota;
    TKxDbGrid* dbgPedido;
    QLabel* qtdPedidos;
    QPushButton* btnAtenderTds;
    TKxDbGrid* dbgItem;
    QPlainTextEdit* memoDescricao;
    TKxDBEdit* qtdDevolver;
    QLabel* lblQtdDevolver;
    TKxDBEdit* edtUnidade;
    QPushButton* BtnEditarRetorno;
    TKxDbGrid* dbgGeradas;
    QPushButton* btnAjustes;
    QLineEdit* numeroPedidoCompra;
    TLookUpForm* lkfPedidoCompra;
    TKxDbGrid* KxDbGrid2;
    QPushButton* BtnRegistro;
    QLabel* Label3;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CopiaFiltros();
    bool CarregaNotas();
    bool GeraNota();
    void ItemMudou();
    int OperacaoRealizar() const;
    void AtualizaPedidoCompra(const QString& numero);
    void MarcaPedidoCompra();
    void CampoTemp(const char* campo, const QVariant& valor);
    QVariant Temp(const char* campo) const;

    std::unique_ptr<TRetornoDevolucaoHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_temp;
    TKxDataSource* m_dsTemp;
    TKxDataSource* m_dsPedido;
    TKxDataSource* m_dsPedidoItem;
    TKxDataSource* m_dsGeradas;
    TKxDataSource* m_dsLote;
    QButtonGroup* m_grupoOperacao;
    TModo m_modo = ModoRetorno;
    bool m_notaGerada = false;
    bool m_mostrado = false;
};
