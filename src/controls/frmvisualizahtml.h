#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPrinter;
class QPushButton;
class QTextBrowser;

// Header and footer of printed pages, in the browser's page-setup language:
// "&p" the page, "&P" the pages, "&b" splits left, centre and right.
struct TRegistro {
    QString Header;
    QString Footer;
};

// A listing page shown as the program wrote it, printed through the print
// preview with its pages numbered.
class TFrmVisualizaHtml : public QWidget {
    Q_OBJECT
public:
    explicit TFrmVisualizaHtml(QWidget* parent = nullptr);

    // Shows the file in a new viewer of its own.
    static TFrmVisualizaHtml* Exibe(const QString& arquivo, const QString& titulo, QWidget* parent = nullptr);
    void CarregaArquivo(const QString& arquivo);
    QTextBrowser* Browser() const { return m_browser; }

    // The header and footer kept in the program's settings; unchanged when
    // none was ever kept.
    static void ReadPageSetup(TRegistro& setup);
    static void WritePageSetup(const TRegistro& setup);
    // Prints the browser's page with "Página n de N" over every page and no
    // footer, the kept header and footer restored afterwards. With the
    // general configuration's "KovaPlataforma" at "1" the desktop's browser
    // opens the page's file instead.
    static void PrintBrowser(QTextBrowser* browser);

    // One header or footer text for a page: the three parts of "&b" joined
    // by the blanks that stand for left, centre and right.
    static QString TextoPagina(const QString& modelo, int pagina, int paginas);
    // Draws the document's pages on the printer under their headers.
    static void ImprimeDocumento(QTextBrowser* browser, QPrinter* printer, const TRegistro& setup);

    // Tests replace the preview and the desktop's browser.
    static std::function<void(QTextBrowser* browser, const TRegistro& setup)> MostraPreview;
    static std::function<bool(const QString& arquivo)> AbreNavegador;
    // The settings file of the page setup; tests point it elsewhere.
    static QString& ArquivoConfiguracao();

private:
    QTextBrowser* m_browser = nullptr;
    QPushButton* m_imprime = nullptr;
};
