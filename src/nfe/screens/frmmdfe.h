#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TCertificadoA1;
class TFraMDFeItem;
class TFraMDFePercurso;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDBMemo;
class TKxLocateCode;
class TMDFeHandle;
class TMdfeTransp;

// "MDF-e": the manifests of the session company, with the vehicle, driver,
// insurance, route and the NF-e carried, and the operations with the
// authority (send, query, cancel, close), the DAMDFE and the stored XML.
// The note screen hands a manifest over through the opening action's data.
class TFrmMDFe final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmMDFe(QWidget* parent = nullptr);
    ~TFrmMDFe() override;

    TMdfeTransp* MDFe() const { return m_mdfe; }
    TMDFeHandle* Handle() const { return m_handle; }

    // Handlers, also for tests.
    void BtnEnviarClick();
    void BtnConsultarClick();
    void BtnCancelarClick();
    void BtnEncerrarClick();
    void btnImprimirClick();
    void BtnLoadXMLClick();

    // The certificate of the manifests (the preference's SerialCert, from the
    // user's store), the cancellation reason asked (false when cancelled) and
    // the DAMDFE shown; tests put their own.
    static std::function<void(TCertificadoA1& certificado)> AbreCertificado;
    static std::function<bool(QWidget* parent, QString* motivo)> PedeMotivo;
    static std::function<void(QWidget* parent, const QByteArray& xml, int status)> MostraDamdfe;

    QTabWidget* pcDados;
    TKxDBEdit* RNTCR;
    TKxDBEdit* CIOT;
    TKxDBEdit* Veic_Cod;
    TKxDBComboBox* Veic_Tp_Carroc;
    TKxDBEdit* Veic_Placa;
    TKxLocateCode* Veic_UF;
    TKxDBEdit* Veic_Capac_Kg;
    TKxDBEdit* Veic_Capac_M3;
    TKxDBEdit* Veic_Tara_Kg;
    TKxDBComboBox* Veic_Tipo;
    TKxDBEdit* Nome_Condutor;
    TKxDBEdit* Cpf_Condutor;
    TKxLocateCode* FK_SERIE;
    TKxDBEdit* Numero;
    TKxDBEdit* Pk_MDFe;
    TKxDBEdit* DataHoraEmis;
    TKxLocateCode* FK_UF_INI;
    TKxLocateCode* FK_UF_FIN;
    TKxLocateCode* Status;
    TFraMDFePercurso* fraPercurso;
    TKxDBComboBox* RespSeguro;
    TKxDBEdit* Seguradora;
    TKxDBEdit* CnpjSeg;
    TKxDBEdit* CpfCnpj;
    TKxDBEdit* Apolice;
    TKxDBEdit* SegAverbacao;
    TFraMDFeItem* fraItens;
    TKxDBMemo* Obs;
    QPushButton* BtnEnviar;
    QPushButton* BtnConsultar;
    QPushButton* BtnCancelar;
    QPushButton* BtnEncerrar;
    QPushButton* btnImprimir;
    QPushButton* BtnLoadXML;
    QPlainTextEdit* mmLog;
    QWidget* pnlVeiculo;
    QWidget* pnlDocumentos;

protected:
    void FormCreate() override;
    void FormShow() override;
    void KxPagDadosShow() override;

private:
    void RecebeMDFe();
    void DSStateChange();
    void Opera(const std::function<QString()>& operacao);
    void PreparaHandle(TCertificadoA1& certificado);

    TMdfeTransp* m_mdfe;
    TMDFeHandle* m_handle;
    bool m_recebido = false;
};
