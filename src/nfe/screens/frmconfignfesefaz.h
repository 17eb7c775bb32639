#pragma once

#include "grfrmpadrao.h"
#include "nfeconfiguracao.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// "Configurações da NF-e - Preferencias Comerciais": the NF-e settings of the
// company's commercial preferences (environment, DANFE, e-mail texts,
// certificates), saved only by "OK", and the unlocking of the sending screen.
class TFrmConfigNFeSefaz final : public TGRFrmPadrao {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmConfigNFeSefaz(QWidget* parent = nullptr);
    ~TFrmConfigNFeSefaz() override;

    // What the screen asks through dialogs; tests put theirs.
    static std::function<bool()> ChaveConsultor;  // PedeChaveConsultor
    // The certificate list shown modally: answers the dialog result and fills
    // the chosen holder's name and serial.
    static std::function<int(QWidget* parent, QString* nome, QString* serie)> SelecionaCertificado;
    // A file chosen with the filter given; empty when cancelled.
    static std::function<QString(QWidget* parent, const QString& filtro, const QString& extensao)> EscolheArquivo;

    // Reads the preference row again into the controls.
    void Carrega();
    // The controls' values as the columns keep them.
    TNfeConfiguracao Valores() const;

    // Handlers, also for tests.
    void OkClick();
    void CertificadoNFeClick();
    void CertificadoMDFeClick();
    void DestravarEnvioClick();
    void LogoClick();
    void RelatorioClick();
    void ArquivoCaClick();
    // The NF-e layer is the program's own: its version is the program's.
    void btnVerClick();
    // Puts the tag at the cursor of the subject or of the body.
    void InsereTag(QWidget* campo, const QString& tag);

    QComboBox* cbAmbiente;
    QRadioButton* rbRetrato;
    QRadioButton* rbPaisagem;
    QLineEdit* edLogo;
    QPlainTextEdit* mmCorpoEmail;
    QLineEdit* edAssunto;
    QCheckBox* ckCopiaEmail;
    QComboBox* cbVersao;
    QCheckBox* ckDescricaoReduzida;
    QLineEdit* edRelAdicional;
    QLineEdit* edCertificado;
    QLineEdit* edSerialCert;
    QLineEdit* edArquivoCa;  // the authorities' PEM bundle (general configuration)
    // Page "NFS-e": the password of the company's account at the city's NFS-e
    // service. Never shown back: typing one replaces the stored one, an empty
    // field keeps it.
    QLineEdit* edSenhaNFSe;
    QPushButton* btnCertificadoNFe;
    QPushButton* btnCertificadoMDFe;
    QPushButton* btnDestravar;
    QPushButton* btnVer;
    QPushButton* BitBtn1;  // "OK"
    QPushButton* btnFechar;

protected:
    void FormShow() override;

private:
    void MenuTags(QWidget* campo);

    int m_pkPreferencia = 0;
    TNfeConfiguracao m_original;
    QButtonGroup* m_tipoDanfe;
};
