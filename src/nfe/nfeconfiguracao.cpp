#include "nfeconfiguracao.h"

#include "nfespeddao.h"

#include "cofresegredos.h"
#include "cooperador.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "sqlcomando.h"

bool TNfeConfiguracao::Homologacao(const QString& ambienteNFe)
{
    return ambienteNFe.trimmed() != QLatin1String("1");
}

QString TNfeConfiguracao::RotuloAmbiente(const QString& ambienteNFe)
{
    return Homologacao(ambienteNFe) ? QStringLiteral("Voce está utilizando o Ambiente de HOMOLOGAÇÃO")
                                    : QStringLiteral("Voce está utilizando o Ambiente de PRODUÇÃO");
}

TNfeConfiguracao TNfeConfiguracao::Carrega(int pkPreferencia)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT AMBIENTENFE, TIPODANFE, PATHLOGODANFE, MSGEMAILNFE, ASSUNTONFE, COPIAREMAILDANFE, VERSAONFE, "
                       "UTILIZADESCRICAOREDNF, RELADICIONALDANFE, CERTIFICADONFE, SERIALCERT "
                       "FROM FATPREFERENCIA WHERE PK_PREFERENCIA = :PK_PREFERENCIA"),
        {{QStringLiteral("PK_PREFERENCIA"), pkPreferencia}});
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Preferências comerciais da empresa não encontradas."));
    const kxsql::TRow& l = linhas.first();
    TNfeConfiguracao c;
    c.AmbienteNFe = kxsql::Text(l[0]).trimmed();
    c.TipoDanfe = kxsql::Text(l[1]).trimmed();
    c.PathLogoDanfe = kxsql::Text(l[2]);
    c.MsgEmailNFe = kxsql::Text(l[3]);
    c.AssuntoNFe = kxsql::Text(l[4]);
    c.CopiarEmailDanfe = kxsql::Text(l[5]).trimmed();
    c.VersaoNFe = kxsql::Text(l[6]).trimmed();
    c.UtilizaDescricaoRedNf = kxsql::Text(l[7]).trimmed();
    c.RelAdicionalDanfe = kxsql::Text(l[8]);
    c.CertificadoNfe = kxsql::Text(l[9]);
    c.SerialCert = kxsql::Text(l[10]);
    const QVector<kxsql::TRow> geral =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT FIRST 1 ARQUIVOCANFE FROM CONFIGGERAL"), {});
    if (!geral.isEmpty())
        c.ArquivoCaNFe = kxsql::Text(geral.first()[0]).trimmed();
    return c;
}

void TNfeConfiguracao::Grava(int pkPreferencia) const
{
    // The columns' sizes: a longer text is refused here, naming the setting,
    // before the database refuses it in its own words.
    const struct {
        const QString& Texto;
        int Tamanho;
        const char* Rotulo;
    } textos[] = {
        {PathLogoDanfe, 255, "Logotipo do DANFE"},
        {AssuntoNFe, 200, "Assunto do e-mail da NF-e"},
        {RelAdicionalDanfe, 255, "Relatório adicional do DANFE"},
        {CertificadoNfe, 255, "Certificado da NF-e"},
        {SerialCert, 64, "Série do certificado"},
        {ArquivoCaNFe, 500, "Autoridades certificadoras da SEFAZ"},
    };
    for (const auto& texto : textos) {
        const QString valor = &texto.Texto == &ArquivoCaNFe ? texto.Texto.trimmed() : texto.Texto;
        if (valor.size() > texto.Tamanho)
            throw EKxError(QStringLiteral("-O campo \"%1\" aceita no máximo %2 caracteres; foram informados %3.")
                               .arg(QString::fromUtf8(texto.Rotulo))
                               .arg(texto.Tamanho)
                               .arg(valor.size()));
    }
    auto valor = [](const QString& texto) { return texto.isEmpty() ? QVariant() : QVariant(texto); };
    // The password goes encrypted under the installation's key into a column
    // of 1000 characters.
    if (TCofreSegredos::TamanhoCifrado(SenhaNFSe) > 1000)
        throw EKxError(QStringLiteral("-A senha da NFS-e é longa demais para ser gravada."));
    const QString senhaCifrada = TCofreSegredos::Cifra(SenhaNFSe);
    TKxTransacao transacao;
    if (!Homologacao(AmbienteNFe)) {
        const QVector<kxsql::TRow> atual = kxsql::Select(
            GetDefaultConnection(), QStringLiteral("SELECT AMBIENTENFE FROM FATPREFERENCIA WHERE PK_PREFERENCIA = :PK"),
            {{QStringLiteral("PK"), pkPreferencia}});
        const bool jaEmProducao = !atual.isEmpty() && !Homologacao(kxsql::Text(atual.first()[0]));
        if (!jaEmProducao && !GetCooperador()->IsAdmin())
            throw EKxError(QStringLiteral("-Somente um administrador pode passar a NF-e para o Ambiente de PRODUÇÃO."));
    }
    kxsql::Exec(GetDefaultConnection(),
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
    kxsql::Exec(GetDefaultConnection(), QStringLiteral("UPDATE CONFIGGERAL SET ARQUIVOCANFE = :CA"),
                {{QStringLiteral("CA"), valor(ArquivoCaNFe.trimmed())}});
    if (!SenhaNFSe.isEmpty())
        kxsql::Exec(GetDefaultConnection(),
                    QStringLiteral("UPDATE ALLEMPRESAS SET SENHAWSNFSE = :S WHERE PK_EMPRESAS = :E"),
                    {{QStringLiteral("S"), senhaCifrada}, {QStringLiteral("E"), TNfeSpedDao::EmpresaSessao()}});
    transacao.Commit();
}

bool TNfeConfiguracao::SenhaNFSeGravada()
{
    const QVariant senha =
        TSqlComando{QStringLiteral("SELECT SENHAWSNFSE FROM ALLEMPRESAS WHERE PK_EMPRESAS = :E"),
                    {{QStringLiteral("E"), TNfeSpedDao::EmpresaSessao()}}}
            .PrimeiroValor();
    return senha.isValid() && !kxsql::Text(senha).trimmed().isEmpty();
}

bool TNfeConfiguracao::SenhaNFSeIlegivel()
{
    const QVariant senha =
        TSqlComando{QStringLiteral("SELECT SENHAWSNFSE FROM ALLEMPRESAS WHERE PK_EMPRESAS = :E"),
                    {{QStringLiteral("E"), TNfeSpedDao::EmpresaSessao()}}}
            .PrimeiroValor();
    return senha.isValid()
           && !TCofreSegredos::Decifra(kxsql::Text(senha), TCofreSegredos::TFormaAntiga::Codificada);
}

TRepositorioCertificados::TInfo TNfeConfiguracao::InstalaCertificadoNFe(int pkPreferencia, const QString& arquivoPfx,
                                                                        const QString& senha,
                                                                        TRepositorioCertificados repositorio)
{
    Carrega(pkPreferencia);  // a company without preferences is refused before anything is copied
    const TRepositorioCertificados::TInfo info = repositorio.Instala(arquivoPfx, senha);
    TKxTransacao transacao;
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE FATPREFERENCIA SET CERTIFICADONFE = :CERT WHERE PK_PREFERENCIA = :PK_PREFERENCIA"),
                {{QStringLiteral("CERT"), info.Nome}, {QStringLiteral("PK_PREFERENCIA"), pkPreferencia}});
    transacao.Commit();
    return info;
}

void TNfeConfiguracao::LiberaSemaforoEnvio()
{
    TKxTransacao transacao;
    kxsql::Exec(GetDefaultConnection(), QStringLiteral("DELETE FROM SEMAFORONFE"));
    transacao.Commit();
}
