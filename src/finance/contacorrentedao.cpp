/*
 * Builds bank-account statements. Three of them are also run here, with the first value reduced to
 * a plain result: 0 or an empty string when no row or a null comes back.
 */
#include "contacorrentedao.h"

#include "clifordao.h"

#include <QStringList>
#include <QVariant>

TSqlComando TContaCorrenteDAO::SqlContasFluxoCaixa(const QString& empresas)
{
    // Keys are pasted into the IN list, so only numbers get there.
    const QList<qint64> chaves = TCliForDAO::ListaDeChaves(empresas, QStringLiteral("Lista de empresas"));
    TSqlComando comando;
    // Takes only accounts marked as part of the cash flow. The company filter is appended with AND
    // when keys were given, before the ORDER BY.
    comando.Sql = QStringLiteral("SELECT pk_contacorrente, pk_bancos AS \"pk_banco\", contaBanco, Conta, fk_Empresas "
                                 "FROM VIEWALLCONTACORRENTE WHERE compoefluxocaixa = '1'");
    if (!chaves.isEmpty()) {
        QStringList lista;
        for (qint64 chave : chaves)
            lista << QString::number(chave);
        comando.Sql += QStringLiteral(" AND fk_empresas IN (") + lista.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    comando.Sql += QStringLiteral(" ORDER BY fk_Empresas, pk_bancos, contaBanco, conta");
    return comando;
}

// The code is upper-cased here and the column is upper-cased in SQL, so matching ignores case.
TSqlComando TContaCorrenteDAO::SqlContaPorCodigo(const QString& codigo)
{
    // A typed code may be longer than the column; cast, it simply matches nothing.
    return {QStringLiteral("SELECT * FROM viewallcontacorrente "
                           "WHERE UPPER(contabanco) = CAST(:CODIGO AS VARCHAR(8191))"),
            {{QStringLiteral("CODIGO"), codigo.toUpper()}}};
}

TSqlComando TContaCorrenteDAO::SqlContaPadraoPerda(int empresa)
{
    // Ordered by key, so when a company has several default loss accounts the first value read
    // comes from the lowest key.
    return {QStringLiteral("SELECT pk_contacorrente FROM allcontacorrente "
                           "WHERE contapadraoperda = '1' AND fk_empresas = :EMPRESA ORDER BY pk_contacorrente"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}

int TContaCorrenteDAO::ContaPadraoPerda(int empresa)
{
    const QVariant conta = SqlContaPadraoPerda(empresa).PrimeiroValor();
    return conta.isValid() && !conta.isNull() ? conta.toInt() : 0;
}

TSqlComando TContaCorrenteDAO::SqlNomeBanco(const QString& banco)
{
    // The bank key is bound and cast to text, so a value longer than the column compares without
    // error.
    return {QStringLiteral("SELECT NOME FROM VIEWALLBANCOS WHERE PK_BANCOS = CAST(:BANCO AS VARCHAR(8191))"),
            {{QStringLiteral("BANCO"), banco}}};
}

QString TContaCorrenteDAO::NomeBanco(const QString& banco)
{
    const QVariant nome = SqlNomeBanco(banco).PrimeiroValor();
    return nome.isValid() && !nome.isNull() ? nome.toString() : QString();
}

TSqlComando TContaCorrenteDAO::SqlMunicipioCliFor(qint64 cliFor)
{
    // Ordered by address key, so for a cliFor with several addresses the first value comes from
    // its lowest-keyed address.
    return {QStringLiteral("SELECT FK_MUNICIPIO FROM ALLENDCLIFOR WHERE FK_CLIFOR = :CLIFOR ORDER BY PK_ENDCLIFOR"),
            {{QStringLiteral("CLIFOR"), cliFor}}};
}

int TContaCorrenteDAO::MunicipioCliFor(qint64 cliFor)
{
    const QVariant municipio = SqlMunicipioCliFor(cliFor).PrimeiroValor();
    return municipio.isValid() && !municipio.isNull() ? municipio.toInt() : 0;
}
