#pragma once

#include "grfrmpadrao.h"

#include <QString>

class QLabel;
class QPushButton;

// "Kova NF-e Browser": the authority's public NF-e consultation page of the
// company's environment ("Sites.ini"), opened in the desktop's browser with
// the access key on the clipboard to paste into the page.
class TFrmBrowserNFe final : public TGRFrmPadrao {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmBrowserNFe(QWidget* parent = nullptr);
    ~TFrmBrowserNFe() override;

    void SetChave(const QString& chave) { m_chave = chave.trimmed(); }
    // The page of the environment and the name of its key field; empty texts
    // when the file or the keys are missing.
    void LeSites();
    QString Site() const { return m_site; }
    QString CampoChv() const { return m_campoChv; }
    // Hands the page to the desktop and the key to the clipboard.
    void Abre();

    // "Sites.ini" beside the program; tests put a file of their own.
    static QString ArquivoSites;
    // Opens the screen modally with the key.
    static void Executa(QWidget* parent, const QString& chave);

    QLabel* lblChave;
    QLabel* lblAviso1;
    QLabel* lblAviso2;
    QPushButton* SpeedButton7;  // "Fechar"

protected:
    void FormCreate() override;

private:
    QString m_chave;
    QString m_site;
    QString m_campoChv;
};
