#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <initializer_list>

// One printer kind's control codes, each a code text of groups "#" and three
// decimal digits, one group per byte ("#027#064" is the bytes 27 and 64).
class TCustomPrinter {
public:
    virtual ~TCustomPrinter() = default;

    QString CodigoInicializacao;
    QString Codigo6LPP;
    QString Codigo8LPP;
    QString FonteNormal;
    QString CodigoEject;
    QString AtivaCondensado;
    QString AtivaItalico;
    QString AtivaNegrito;
    QString AtivaExpandido;
    QString AtivaSublinhado;
    QString DesativaCondensado;
    QString DesativaItalico;
    QString DesativaNegrito;
    QString DesativaExpandido;
    QString DesativaSublinhado;
};

// Dot-matrix printers in the Epson command set.
class TEpson final : public TCustomPrinter {
public:
    TEpson();
};

// Laser and ink-jet printers in the HP PCL text mode.
class THP final : public TCustomPrinter {
public:
    THP();
};

// Any other printer that takes the common Epson-like codes.
class TGenerica final : public TCustomPrinter {
public:
    TGenerica();
};

enum TTipoImpressora { tiEpson, tiHP, tiGenerica };

// Style flags of a written text, bit 0 first.
enum TEstiloTexto {
    etLinhas6,
    etLinhas8,
    etFonteNormal,
    etNegrito,
    etItalico,
    etSublinhado,
    etCondensado,
    etExpandido,
    etInicializacao,
};

class TEstilosTexto {
public:
    TEstilosTexto() = default;
    TEstilosTexto(std::initializer_list<TEstiloTexto> estilos)
    {
        for (TEstiloTexto e : estilos)
            m_bits |= 1u << e;
    }
    bool Contem(TEstiloTexto e) const { return (m_bits >> e) & 1u; }
    void Inclui(TEstiloTexto e) { m_bits |= 1u << e; }
    bool operator==(const TEstilosTexto&) const = default;

private:
    unsigned m_bits = 0;
};

// An empty file of its own in the system's temporary folder
// ("<prefixo>-XXXXXX.txt") for a preview of text printed to a file, so that
// workstations sharing a folder never write into each other's; the preview
// removes it. Refused with a message when it cannot be made.
QString KxArquivoPreviewTemporario(const QString& prefixo);

// Fixed-layout text pages for dot-matrix, laser and ink-jet printers in their
// text mode. Texts are written on a page of lines at a line and a column with
// style flags; Imprime sends the page with the printer kind's codes around the
// styled texts and the accented letters rewritten as letter, backspace and
// accent sign, either appended to a file (each page leaving it whole, see
// Imprime) or as a raw job to the printer in Local. Page bytes are Windows-1252: a character the code page lacks is
// refused, naming it, when it is written.
class TKxPrinterText {
public:
    TKxPrinterText();
    ~TKxPrinterText();
    TKxPrinterText(const TKxPrinterText&) = delete;
    TKxPrinterText& operator=(const TKxPrinterText&) = delete;

    QString Local;  // printer name, a device path, or "Impressora Local"
    TEpson Epson;
    THP HP;
    TGenerica Generica;
    QString FileName;            // when set, pages are appended to this file
    bool EjectWhenEndPage = true;
    bool UseCmdOut = false;      // style-off codes after each styled text
    std::function<void(TKxPrinterText*)> OnCancelPrint;  // fires after every write

    int Linhas() const { return m_linhas; }
    void SetLinhas(int value) { m_linhas = value; }
    void SetLocal(const QString& value) { Local = value; }
    TTipoImpressora TipoImpressora() const { return m_tipo; }
    void SetTipoImpressora(TTipoImpressora value) { m_tipo = value; }

    // Clears the page and its formatting, then adds Linhas empty lines.
    void NovaPagina();
    // `linha` is the 0-based page line, `coluna` 1-based. A line off the page
    // is refused and leaves the page unchanged.
    void Escreve(int linha, int coluna, const QString& texto, TEstilosTexto estilos);
    // Sends the page; the page stays, so printing twice prints it twice.
    void Imprime();
    // The bytes Imprime sends for the current page.
    QByteArray BytesDaPagina() const;

    // The printer dialog: printer and printer kind. True on OK. The dialog
    // comes from the printing screens (SetSelecaoImpressoraHook).
    bool SelecionaImpressora(const QString& caption);
    using TSelecaoImpressoraHook = std::function<bool(const QString& caption, QString& printer, int& kind)>;
    static void SetSelecaoImpressoraHook(const TSelecaoImpressoraHook& hook);

    const QStringList& Pagina() const { return m_pagina; }
    const TCustomPrinter& ComandosAtuais() const;

    // The bytes of a code text; a malformed one is refused.
    static QByteArray DecodificaCodigo(const QString& codigo);
    // The letter, backspace and accent sign of each accented letter.
    static QString TrocaAcentos(const QString& linha);

private:
    struct TComando {
        int linha;
        int coluna;
        int tamanho;
        QString ativa;     // decoded, as held in a page line
        QString desativa;
    };

    QString LinhaFormatada(int linha, const QVector<int>& comandos) const;

    QStringList m_pagina;
    QVector<TComando> m_comandos;
    // What this printer last left in FileName, so that the next page adds to
    // it without reading the file back.
    QString m_documentoArquivo;
    QByteArray m_documento;
    int m_linhas = 0;
    TTipoImpressora m_tipo = tiEpson;
};
