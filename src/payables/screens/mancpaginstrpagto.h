#pragma once

#include "fincpaginstrpagto.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <memory>

class QGroupBox;
class QPushButton;
class QWidget;
class TKxDataSet;
class TKxDataSource;
class TKxEdit;
class TKxField;
class TKxFormatText;
class TLabelDBComboBox;
class TLabelDBEdit;

// The payment instruction of one payable title as the user edits it: on the
// payables screen's "Pagamento Eletrônico" tab and in the supplier-payment
// wizard. The owner binds it to its instruction rows and loads the
// supplier-payment layout whose tables fill the lists and whose rules switch
// the fields; the full check runs when the owner calls Valida with a data set.
class TmanCPagInstrPagto : public QFrame {
    Q_OBJECT
public:
    explicit TmanCPagInstrPagto(QWidget* parent = nullptr);
    ~TmanCPagInstrPagto() override;

    TLabelDBComboBox* ModalidadePagto;
    TLabelDBComboBox* TipoMovimento;
    TLabelDBEdit* DtEfetivacaoPagto;
    TLabelDBEdit* LabelDBEdit1;
    TKxEdit* Campo1;
    TKxEdit* Campo2;
    TKxEdit* Campo3;
    TKxEdit* Campo4;
    QPushButton* btCodBarras;
    QGroupBox* gbDoc;
    TLabelDBComboBox* DocTipo;
    TLabelDBComboBox* DocFinalidade;
    TLabelDBComboBox* DocTipoConta;
    QGroupBox* gbConta;
    TLabelDBEdit* FK_Bancos;
    TLabelDBEdit* AgenciaNro;
    TLabelDBEdit* AgenciaDig;
    TLabelDBEdit* CtaCorrNro;
    TLabelDBEdit* CtaCorrDig;
    TLabelDBEdit* NumeroNoBanco;
    TKxDataSource* dsTitulos;

    void SetDataSet(TKxDataSet* dados);
    TKxDataSet* DataSet() const { return m_dados; }
    void SetTitulo(qint64 titulo);
    qint64 Titulo() const { return m_titulo; }
    void SetHabilitado(bool habilitado);
    bool Habilitado() const { return m_habilitado; }
    void SetFornecedor(qint64 fornecedor);
    void SetBancoFixo(int banco);
    void SetDadosTitulo(TKxDataSet* dados);
    // An outside layout (the remittance builder's) instead of the frame's own.
    void SetFormatText(TKxFormatText* layout);
    TKxFormatText* GetFormatText() const;
    TfinCPagInstrPagto* Entidade() const { return m_entidade.get(); }

    // Checks the instruction; with a data set as sender the whole row, showing
    // the first error. False only then, with errors the user did not keep.
    bool Valida(QObject* sender);

    // Every change of the instruction rows the frame does not handle itself.
    std::function<void(TKxDataSource*, TKxField*)> OnDadosChange;

    // --- handlers
    void dsTitulosDataChange(TKxDataSource* fonte, TKxField* campo);
    void ModalidadePagtoChange();
    void ModalidadePagtoExit();
    void ValidaDados(QObject* sender);
    void Campo1Exit();
    void Campo2Exit();
    void Campo3Exit();
    void Campo4Exit();
    void DocTipoChange();
    void btCodBarrasClick();

    void HabilitaCampos();
    void CarregaFinalidades();
    void ComporLinhaDigitavel();
    void AjustaMascaras();
    void CarregaListas();

private:
    void LigaLayout(TKxFormatText* layout);
    bool Aberto() const;
    bool Editando() const;
    // Puts the data set in edit, appending a row when it stands at its end.
    void GaranteEdicao();
    void MascaraCampo4(const QString& inicio);

    QPointer<TKxDataSet> m_dados;
    bool m_habilitado = true;
    qint64 m_titulo = 0;
    TKxFormatText* m_layoutExterno = nullptr;
    std::unique_ptr<TKxFormatText> m_layout;
    TEntidadeCustom::Ptr<TfinCPagInstrPagto> m_entidade;
};
