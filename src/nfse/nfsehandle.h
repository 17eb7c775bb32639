#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;

// What every city's RPS batch shares: the note's data, the value formats,
// the text cleaning, the common blocks of the lote/item batch and the batch
// file itself (Windows-1252, CR LF, in the data folder's "NFSe/TXS"). The
// city handles are classes of class routines built on it.
class TNFSeHandle {
public:
    TNFSeHandle() = delete;

    // One row of the note's RPS data (columns by name, without regard to case).
    class TDados {
    public:
        explicit TDados(int pedidoNota);
        ~TDados();
        bool Vazio() const;
        int Nota() const { return m_nota; }
        QString Texto(const char* coluna) const;
        double Valor(const char* coluna) const;
        QDate Data(const char* coluna) const;

    private:
        int m_nota;
        std::unique_ptr<TKxDataSet> m_q;
    };

    // --- values
    static QString TrataTexto(const QString& texto);
    // 2750.5 -> "2750.50", zero "0.00".
    static QString Dinheiro(double valor);
    static QString DinheiroArredondado(double valor);
    // 5 -> "5", 0.05 -> "0.05", 2.5 -> "2.5".
    static QString Taxa(double valor);
    static QString DataHora(const QDate& data);
    static QString SemTraco(const QString& texto);
    static QString PrimeiroEmail(const QString& texto);
    static double Arredonda(double valor);

    // --- look-ups
    static QString GetTitulos(int pedidoNota);
    static QString GetItemListaServico(int pedidoNota);
    static QString GetCodTribMunicipio(int pedidoNota);
    static bool PossuiImpostoRetido(int pedidoNota);
    // The place of service of the note; 0 refuses the note.
    static int LocalPrestacao(int pedidoNota);
    static QString EmpresaCampo(int coluna);
    static bool EmpresaSimples();
    static double AliqIssCidade();
    static QString IbgeCidade();
    // The next lote number of a city's generator.
    static qint64 ProximoLote(const QString& gerador);

    // --- net values
    static QString ValorLiquidoSimples(const TDados& d);
    static QString ValorLiquidoCompleto(const TDados& d);

    // --- common blocks
    static void BlocoLote(QStringList& l, const QString& numeroLote, const QString& primeiraLinha = QStringLiteral("IdLote=L1"));
    static void CabecalhoRps(QStringList& l, const TDados& d, const QString& serie);
    static void FlagsSimples(QStringList& l);
    static void FlagIssRetido(QStringList& l, const TDados& d);
    // The three federal retentions in the order given ("PIS,COFINS,CSLL").
    static void RetencoesFederais(QStringList& l, const TDados& d, bool arredondado, const QStringList& ordem);
    static void BlocoPrestador(QStringList& l);
    // Without `inscricaoColuna` no "InscricaoMunicipalTomador=" line.
    static void BlocoTomador(QStringList& l, const TDados& d, const char* inscricaoColuna);

    // --- the file
    // The batch folder: "NFSe/TXS", or "NFSe/<CNPJ>/TXS" per company.
    static QString PastaLotes(bool porEmpresa);
    // Writes the lines (trimmed of blank lines at both ends when `aparado`)
    // and answers the file's path.
    static QString GravaLote(const QStringList& linhas, bool porEmpresa, const QString& nome, bool aparado);
    // A file-name piece taken from stored data: letters, digits, "-" and "_" only.
    static QString NomeSeguro(const QString& texto);
    // Company CNPJ + "_" + series + "_" + number + ".txs".
    static QString NomeCnpjSerieNumero(const TDados& d);
    // The note the handles refuse when SqlDadosRps has no row.
    [[noreturn]] static void ErroNotaSemDados(const TDados& d);

    static const QString MsgLocalPrestacao;
};
