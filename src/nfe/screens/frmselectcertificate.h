#pragma once

#include "grfrmpadrao.h"
#include "repositoriocertificados.h"

#include <functional>

class QListWidget;
class QPushButton;

// "Selecione o certificado": the certificates of the user's store, by holder,
// CNPJ and validity. The chosen holder's name (empty when none is chosen) is
// what the settings screen keeps; "Instalar" brings a PKCS#12 file into the
// store after its password is checked.
class TfrmSelectCertificate final : public TGRFrmPadrao {
    Q_OBJECT
public:
    // QDialog results besides Accepted/Rejected: "Remover" closes with this.
    static constexpr int Ignore = 5;

    explicit TfrmSelectCertificate(QWidget* parent = nullptr);
    explicit TfrmSelectCertificate(const TRepositorioCertificados& repositorio, QWidget* parent = nullptr);
    ~TfrmSelectCertificate() override;

    // The dialogs that ask for a file and its password; tests put theirs.
    // An empty answer (or false) cancels.
    static std::function<QString(QWidget* parent)> EscolheArquivo;
    static std::function<bool(QWidget* parent, QString* senha)> PedeSenha;

    void CarregaLista();
    // The holder's name of the selected line, empty when none is selected.
    QString Selecionado() const;
    // The serial of the selected line, empty when none is selected.
    QString SerieSelecionada() const;
    const QVector<TRepositorioCertificados::TInfo>& Certificados() const { return m_certificados; }

    // Button handlers, also for tests.
    void SelecionarClick();
    void RemoverClick();
    void CancelarClick();
    // Installs a file with its password; a refusal (wrong password) is shown
    // and the list stays as it was. True when installed.
    bool Instala(const QString& arquivo, const QString& senha);
    void InstalarClick();

    QListWidget* lbList;
    QPushButton* btnSelecionar;
    QPushButton* btnCancelar;
    QPushButton* btnRemover;
    QPushButton* btnInstalar;

private:
    void Monta();

    TRepositorioCertificados m_repositorio;
    QVector<TRepositorioCertificados::TInfo> m_certificados;
};
