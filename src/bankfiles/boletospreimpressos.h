#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <QDate>
#include <QVariantMap>

#include <functional>

class TKxConnection;
class TKxPrinterText;

// The filter of a slip run: titles of the session company, open, of the
// bank's accounts; first issue or re-issue; a range of documents or bank
// numbers, of forecast dates, and one client.
struct TFiltroBoletos {
    qint64 Empresa = 0;
    QString Banco;
    bool Reemissao = false;
    bool PorNumeroBancario = false;
    QString NumInicial;
    QString NumFinal;
    QDate PrevisaoInicial;
    QDate PrevisaoFinal;
    qint64 Cliente = 0;
};

// What the user set on the printing page.
struct TOpcoesBoletos {
    QString NumBancarioInicial;
    bool AlterarConta = false;
    qint64 Conta = 0;
    bool LocalPagamento2 = false;
    QString Instrucoes;  // up to two lines
    QString TipoDoc;
    double MoraPorDiaAtraso = 0;
};

// The address lines of a slip's payer.
struct TEnderecoSacado {
    QString Logradouro1;
    QString Logradouro2;
    QString Cnpj;
    QString Inscricao;
    QString Aviso;  // set when the client has no address at all
};

// One title a slip run would number: its key, document, and the account whose
// numbers must never repeat (the chosen account when the run changes it).
struct TTituloNumerado {
    qint64 Titulo = 0;
    QString NumDocto;
    qint64 Conta = 0;
    QString Numero;
};

// Numbering, texts and layout files of the slips printed on the banks'
// pre-printed forms. The bank numbers of one account never repeat: a run is
// checked before anything prints, and each number is stored under a lock of
// the account row that repeats the check.
class TBoletosPreImpressos {
public:
    explicit TBoletosPreImpressos(TKxConnection* connection = nullptr);

    // The typed initial number: seven digits, not "0".
    static void ValidaNumeroInicial(const QString& inicial);
    // The next number after `atual` (with its check character), or the
    // initial one when the run is starting, with its own check character.
    static QString ProximoNumBancario(const QString& atual, const QString& inicial, const QString& agencia);
    static QString NumBancarioComDigito(const QString& numero, const QString& agencia);

    // The layout positions of a bank's slip, its file written with the
    // defaults when missing; `pasta` "" is the program's "Confs" folder.
    static QMap<QString, int> CarregaLayout(const QString& banco, const QString& pasta = QString());
    static void CriaLayoutPadrao(const QString& banco, const QString& arquivo);
    static QStringList LayoutPadrao(const QString& banco);
    static QString ArquivoLayout(const QString& banco, const QString& pasta = QString());

    // Branch data of an account: kind 1 its address, any other kind its
    // number and name ("1234.5 CENTRO"). Raises when the account has no branch.
    QString DadosAgencia(qint64 conta, int tipo) const;
    // The branch number alone, the text before ".".
    QString NumeroAgencia(qint64 conta) const;
    QString NomeEmpresa(qint64 empresa) const;
    QString NomeMunicipio(qint64 municipio) const;

    // The numbers a run from `inicial` gives these titles, in order.
    QVector<TTituloNumerado> NumeraLote(QVector<TTituloNumerado> titulos, const QString& inicial) const;
    // Refuses, naming the title, when a number is already held by another
    // title of the same account.
    void VerificaNumeros(const QVector<TTituloNumerado>& lote) const;
    // Stores one title's number (and account, when `alteraConta`) in one
    // transaction that locks the account row and checks again.
    void GravaNumero(const TTituloNumerado& titulo, bool alteraConta) const;

    // The titles a run lists, every value bound.
    static QString SqlTitulos(const TFiltroBoletos& filtro, QVariantMap& params);
    // The payer's address: the collection address, else the first one.
    TEnderecoSacado EnderecoSacado(qint64 cliente) const;
    // The texts of one title's slip, by position name.
    QMap<QString, QString> TextosBoleto(const QVariantMap& titulo, const TOpcoesBoletos& opcoes,
                                        const QString& nossoNumero) const;
    // One slip on the text printer's page, then the page printed.
    static void ImprimeBoleto(const QMap<QString, int>& layout, const QMap<QString, QString>& textos,
                              bool localPagamento2, TKxPrinterText& impressora);
    // The run: refusals before anything prints, the printer chosen by
    // `escolheImpressora` (false: nothing printed or numbered), each slip
    // printed and, unless testing, its number stored at once. Answers the
    // titles printed; `avisos` gets the messages shown along the way.
    int ImprimeBoletos(const QVector<QVariantMap>& titulos, const QString& banco, const TOpcoesBoletos& opcoes,
                       bool teste, TKxPrinterText& impressora, const std::function<bool()>& escolheImpressora,
                       const QString& pastaLayout, QStringList* avisos = nullptr) const;

private:
    QString TituloComNumero(qint64 conta, const QString& numero, qint64 excluido) const;

    TKxConnection* m_connection;
};
