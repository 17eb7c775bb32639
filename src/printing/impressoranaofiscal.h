#pragma once

#include <QByteArray>
#include <QString>

// The counter's thermal receipt printer. A receipt is built line by line as an
// ESC/POS byte stream (condensed, normal and double-width letters of 64, 48
// and 23 columns, emphasis and underline; the printers have no italic) and
// sent whole to the port "ConfigPDV.ini" names: a device file ("COM1" is the
// first serial port, or a path such as /dev/usb/lp0) or a raw print queue.
class TImpressoraNaoFiscal final {
public:
    // Letter of a line: its width in columns is Largura().
    enum TFonte : int {
        FonteCondensada = 0,
        FonteNormal = 1,
        FonteExpandida = 2,
    };
    // 0 right, 2 centred; anything else is left, unpadded.
    enum TAlinhamento : int {
        AlinhaDireita = 0,
        AlinhaEsquerda = 1,
        AlinhaCentro = 2,
    };

    // The line end; a line of exactly this text only moves the paper.
    static const QString FimDeLinha;

    // Starts the stream: printer reset and the Windows-1252 code page.
    TImpressoraNaoFiscal();

    static int Largura(int fonte);
    // The text padded with blanks for the alignment in the font's width; a
    // longer text is never cut.
    static QString Alinha(const QString& texto, int fonte, int alinhamento);

    // One line: the letter and modes, the aligned text, CR LF.
    void ImprimeLinhaNaoFiscal(const QString& texto, int fonte, bool italico, bool sublinhado, bool negrito,
                               int alinhamento);
    // Five empty lines, then feed to the cutter and cut.
    void Finaliza();

    const QByteArray& Bytes() const { return m_bytes; }

    // Writes the bytes to the port. A port that cannot be opened, or a write
    // that fails or is short, raises one message naming the port.
    static void Envia(const QByteArray& bytes, const QString& porta);

    // "ConfigPDV.ini": beside the executable when it is there, otherwise in
    // the user's configuration folder (where "kova.ini" is looked for too).
    static QString ArquivoConfig();
    // Tests point to another file; "" restores the rule.
    static void SetArquivoConfig(const QString& arquivo);
    // Section "Config", key "PortaNaoFiscal" of the file; "COM1" when absent.
    static QString PortaConfigurada(const QString& arquivo);
    // The device file a port names ("COMn" is /dev/ttyS(n-1), an absolute
    // path stands as it is); "" for a print queue name.
    static QString Dispositivo(const QString& porta);

private:
    QByteArray m_bytes;
};
