#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class TKxConnection;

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

private:
    QString TituloComNumero(qint64 conta, const QString& numero, qint64 excluido) const;

    TKxConnection* m_connection;
};
