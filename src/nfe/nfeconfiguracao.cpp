#include "nfeconfiguracao.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "wfsql.h"

TNfeConfiguracao TNfeConfiguracao::Carrega(int pkPreferencia)
{
    const QVector<wfsql::TRow> linhas = wfsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT AMBIENTENFE, TIPODANFE, PATHLOGODANFE, MSGEMAILNFE, ASSUNTONFE, COPIAREMAILDANFE, VERSAONFE, "
                       "UTILIZADESCRICAOREDNF, RELADICIONALDANFE, CERTIFICADONFE, SERIALCERT "
                       "FROM FATPREFERENCIA WHERE PK_PREFERENCIA = :PK_PREFERENCIA"),
        {{QStringLiteral("PK_PREFERENCIA"), pkPreferencia}});
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Preferências comerciais da empresa não encontradas."));
    const wfsql::TRow& l = linhas.first();
    TNfeConfiguracao c;
    c.AmbienteNFe = wfsql::Text(l[0]).trimmed();
    c.TipoDanfe = wfsql::Text(l[1]).trimmed();
    c.PathLogoDanfe = wfsql::Text(l[2]);
    c.MsgEmailNFe = wfsql::Text(l[3]);
    c.AssuntoNFe = wfsql::Text(l[4]);
    c.CopiarEmailDanfe = wfsql::Text(l[5]).trimmed();
    c.VersaoNFe = wfsql::Text(l[6]).trimmed();
    c.UtilizaDescricaoRedNf = wfsql::Text(l[7]).trimmed();
    c.RelAdicionalDanfe = wfsql::Text(l[8]);
    c.CertificadoNfe = wfsql::Text(l[9]);
    c.SerialCert = wfsql::Text(l[10]);
    const QVector<wfsql::TRow> geral =
        wfsql::Select(GetDefaultConnection(), QStringLiteral("SELECT FIRST 1 ARQUIVOCANFE FROM CONFIGGERAL"), {});
    if (!geral.isEmpty())
        c.ArquivoCaNFe = wfsql::Text(geral.first()[0]).trimmed();
    return c;
}

void TNfeConfiguracao::Grava(int pkPreferencia) const
{
    auto valor = [](const QString& texto) { return texto.isEmpty() ? QVariant() : QVariant(texto); };
    TKxTransacao transacao;
    wfsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE FATPREFERENCIA SET AMBIENTENFE = :AMB, TIPODANFE = :TIPO, PATHLOGODANFE = :LOGO, "
                               "MSGEMAILNFE = :MSG, ASSUNTONFE = :ASSUNTO, COPIAREMAILDANFE = :COPIA, VERSAONFE = :VERSAO, "
                               "UTILIZADESCRICAOREDNF = :RED, RELADICIONALDANFE = :REL, CERTIFICADONFE = :CERT, "
                               "SERIALCERT = :SERIAL WHERE PK_PREFERENCIA = :PK_PREFERENCIA"),
                {{QStringLiteral("AMB"), valor(AmbienteNFe)},
                 {QStringLiteral("TIPO"), valor(TipoDanfe)},
                 {QStringLiteral("LOGO"), valor(PathLogoDanfe)},
                 {QStringLiteral("MSG"), valor(MsgEmailNFe)},
                 {QStringLiteral("ASSUNTO"), valor(AssuntoNFe)},
                 {QStringLiteral("COPIA"), valor(CopiarEmailDanfe)},
                 {QStringLiteral("VERSAO"), valor(VersaoNFe)},
                 {QStringLiteral("RED"), valor(UtilizaDescricaoRedNf)},
                 {QStringLiteral("REL"), valor(RelAdicionalDanfe)},
                 {QStringLiteral("CERT"), valor(CertificadoNfe)},
                 {QStringLiteral("SERIAL"), valor(SerialCert)},
                 {QStringLiteral("PK_PREFERENCIA"), pkPreferencia}});
    wfsql::Exec(GetDefaultConnection(), QStringLiteral("UPDATE CONFIGGERAL SET ARQUIVOCANFE = :CA"),
                {{QStringLiteral("CA"), valor(ArquivoCaNFe.trimmed())}});
    transacao.Commit();
}

void TNfeConfiguracao::LiberaSemaforoEnvio()
{
    TKxTransacao transacao;
    wfsql::Exec(GetDefaultConnection(), QStringLiteral("DELETE FROM SEMAFORONFE"));
    transacao.Commit();
}
