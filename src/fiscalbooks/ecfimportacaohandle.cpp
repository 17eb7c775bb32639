#include "ecfimportacaohandle.h"

#include "ecf.h"
#include "ecffiscal.h"
#include "ecfimportacaobufferhandle.h"
#include "ecflistadao.h"

#include "kxcolformat.h"
#include "kxcolformatlist.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxexception.h"
#include "kxformattext.h"
#include "kxsql.h"
#include "kxwaitsink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

void (*TECFImportacaoHandle::AntesDoCommit)() = nullptr;

namespace {

qint64 Inteiro(TKxColFormatList* r, const char* nome)
{
    const QVariant v = r->ColByName(QString::fromLatin1(nome))->Value();
    if (v.metaType() == QMetaType::fromType<TKxDecimal>())
        return v.value<TKxDecimal>().Units();
    return v.toLongLong();
}

// A number field with two implied decimals.
TKxDecimal Centavos(TKxColFormatList* r, const char* nome)
{
    return TKxDecimal(Inteiro(r, nome), 2);
}

QString Texto(TKxColFormatList* r, const char* nome)
{
    return r->ColByName(QString::fromLatin1(nome))->Value().toString();
}

QDate Data(TKxColFormatList* r, const char* nome)
{
    const QVariant v = r->ColByName(QString::fromLatin1(nome))->Value();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate();
}

QDateTime Dia(const QDate& d)
{
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

} // namespace

TECFImportacaoHandle::TECFImportacaoHandle(const QString& arquivo, TECFImportacaoBufferHandle& buffer)
    : m_arquivo(arquivo)
    , m_buffer(buffer)
{
}

TECFImportacaoHandle::~TECFImportacaoHandle() = default;

std::unique_ptr<TKxFormatText> TECFImportacaoHandle::CriaLayout()
{
    auto layout = std::make_unique<TKxFormatText>();
    layout->TamLinha = 127;
    layout->FormatoData = QStringLiteral("DDMMYYYY");
    TKxColFormatList* r = layout->AddRegistro(QStringLiteral("REG_00"));
    r->AddCol(QStringLiteral("TIPO"), QStringLiteral("C"), 1, 1);
    r->AddCol(QStringLiteral("VERLAY"), QStringLiteral("C"), 2, 2);
    r->AddCol(QStringLiteral("VERLAYINI"), QStringLiteral("N"), 3, 5);
    r->AddCol(QStringLiteral("VERLAYRELEASE"), QStringLiteral("N"), 6, 8);
    r->AddCol(QStringLiteral("DTFIM"), QStringLiteral("D"), 9, 16);
    r->AddCol(QStringLiteral("HORA"), QStringLiteral("N"), 17, 22);
    r = layout->AddRegistro(QStringLiteral("REG_01"));
    r->AddCol(QStringLiteral("TIPO"), QStringLiteral("C"), 1, 1);
    r->AddCol(QStringLiteral("ECF"), QStringLiteral("C"), 2, 16);
    r->AddCol(QStringLiteral("CONTADORCF"), QStringLiteral("N"), 17, 26);
    r->AddCol(QStringLiteral("VLR_CANCELAMENTO"), QStringLiteral("N"), 27, 42);
    r->AddCol(QStringLiteral("VLR_DESCONTOS"), QStringLiteral("N"), 43, 58);
    r->AddCol(QStringLiteral("VLR_ISS"), QStringLiteral("N"), 59, 74);
    r->AddCol(QStringLiteral("COO"), QStringLiteral("N"), 75, 80);
    r->AddCol(QStringLiteral("CFINICIAL"), QStringLiteral("N"), 81, 86);
    r->AddCol(QStringLiteral("CFFINAL"), QStringLiteral("N"), 87, 92);
    r->AddCol(QStringLiteral("CRO"), QStringLiteral("N"), 93, 95);
    r->AddCol(QStringLiteral("ECFLOJA"), QStringLiteral("C"), 96, 100);
    r = layout->AddRegistro(QStringLiteral("REG_02"));
    r->AddCol(QStringLiteral("TIPO"), QStringLiteral("C"), 1, 1);
    r->AddCol(QStringLiteral("DATA"), QStringLiteral("D"), 2, 9);
    r->AddCol(QStringLiteral("VLR_LIQUIDO"), QStringLiteral("N"), 10, 25);
    r->AddCol(QStringLiteral("BASE_ICMS"), QStringLiteral("N"), 26, 41);
    r->AddCol(QStringLiteral("ALIQ_ICMS"), QStringLiteral("N"), 42, 46);
    r->AddCol(QStringLiteral("VLR_ICMS"), QStringLiteral("N"), 47, 62);
    r->AddCol(QStringLiteral("VLR_ISICMS"), QStringLiteral("N"), 63, 78);
    r->AddCol(QStringLiteral("VLR_OUTICMS"), QStringLiteral("N"), 79, 94);
    r->AddCol(QStringLiteral("VLR_SUBTRIB"), QStringLiteral("N"), 95, 110);
    r->AddCol(QStringLiteral("DTMOVDIA"), QStringLiteral("D"), 111, 119);
    r = layout->AddRegistro(QStringLiteral("REG_05"));
    r->AddCol(QStringLiteral("TIPO"), QStringLiteral("C"), 1, 1);
    r->AddCol(QStringLiteral("TOTAL_REG2"), QStringLiteral("N"), 2, 8);
    r = layout->AddRegistro(QStringLiteral("REG_06"));
    r->AddCol(QStringLiteral("TIPO"), QStringLiteral("C"), 1, 1);
    r->AddCol(QStringLiteral("TOTAL_REG1"), QStringLiteral("N"), 2, 8);
    r->AddCol(QStringLiteral("TOTAL_GER"), QStringLiteral("N"), 9, 15);
    return layout;
}

bool TECFImportacaoHandle::CarregaConfiguracao(const QString& mfd)
{
    m_empresa = 0;
    m_cfop.clear();
    m_cfopSubst.clear();
    const TSqlComando c = TECFListaDAO::GetSQLConfiguracaoMaquina(mfd.trimmed());
    const auto linhas = kxsql::Select(GetDefaultConnection(), c.Sql, c.Params);
    if (linhas.isEmpty()) {
        m_buffer.Erros << QStringLiteral("Máquina deve ser cadastrada.");
        return false;
    }
    m_empresa = linhas[0].value(0).toInt();
    m_cfop = kxsql::Text(linhas[0].value(1)).trimmed();
    m_cfopSubst = kxsql::Text(linhas[0].value(2)).trimmed();
    return true;
}

int TECFImportacaoHandle::GetNumeroMaquina(const QString& mfd)
{
    const TSqlComando c = TECFListaDAO::GetSQLNumeroMaquina(mfd.trimmed());
    const auto linhas = kxsql::Select(GetDefaultConnection(), c.Sql, c.Params);
    return linhas.isEmpty() ? 0 : linhas[0].value(0).toInt();
}

bool TECFImportacaoHandle::NaoImportado(const QString& mfd, qint64 coo)
{
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT COUNT(*) QTD FROM ECF WHERE MFD = :MFD AND COO = :COO"),
                                      {{QStringLiteral("MFD"), mfd}, {QStringLiteral("COO"), coo}});
    return linhas.isEmpty() || linhas[0].value(0).toLongLong() == 0;
}

void TECFImportacaoHandle::Importa()
{
    m_buffer.Limpa();
    std::unique_ptr<TKxFormatText> layout = CriaLayout();
    QFile f(m_arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(m_arquivo, f.errorString()));
    QStringList linhas = KxCp1252Decode(f.readAll()).split(QStringLiteral("\n"));
    f.close();
    for (QString& l : linhas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    while (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    TKxColFormatList* r00 = layout->Registro(QStringLiteral("REG_00"));
    TKxColFormatList* r01 = layout->Registro(QStringLiteral("REG_01"));
    TKxColFormatList* r02 = layout->Registro(QStringLiteral("REG_02"));
    TKxColFormatList* r05 = layout->Registro(QStringLiteral("REG_05"));
    TKxColFormatList* r06 = layout->Registro(QStringLiteral("REG_06"));

    TKxWaitGuard espera(QStringLiteral("Carregando dados... "), int(linhas.size()));
    int diaAtual = -1;
    int aliquotasDoDia = 0;
    QString ultimaMfd;
    for (int i = 0; i < linhas.size(); ++i) {
        KxWaitStep();
        const QString& linha = linhas[i];
        if (i == 0) {
            r00->LeLinha(linha);
            ++m_buffer.Reg00;
            m_buffer.VerLay = Texto(r00, "VERLAY");
            m_buffer.VerLayIni = Inteiro(r00, "VERLAYINI");
            m_buffer.VerLayRelease = Inteiro(r00, "VERLAYRELEASE");
            const QDate fim = Data(r00, "DTFIM");
            m_buffer.DataGerArq = fim.isValid() ? QDate(1899, 12, 30).daysTo(fim) : 0;
            m_buffer.HoraGerArq = Inteiro(r00, "HORA");
            continue;
        }
        const QChar tipo = linha.isEmpty() ? QChar() : linha.at(0);
        if (tipo == u'1') {
            r01->LeLinha(linha);
            const QString mfd = Texto(r01, "ECF").trimmed();
            ultimaMfd = mfd;
            diaAtual = -1;
            aliquotasDoDia = 0;
            if (!CarregaConfiguracao(mfd))
                continue;
            TECFImportacaoBufferHandle::TDia dia;
            dia.Mfd = mfd;
            dia.ContadorCF = Inteiro(r01, "CONTADORCF");
            dia.VlrCancelamento = Centavos(r01, "VLR_CANCELAMENTO");
            dia.VlrDescontos = Centavos(r01, "VLR_DESCONTOS");
            dia.VlrIss = Centavos(r01, "VLR_ISS");
            dia.Coo = Inteiro(r01, "COO");
            dia.CfInicial = Inteiro(r01, "CFINICIAL");
            dia.CfFinal = Inteiro(r01, "CFFINAL");
            dia.ContRo = Inteiro(r01, "CRO");
            dia.Ecf = GetNumeroMaquina(mfd);
            dia.Empresa = m_empresa;
            dia.Cfop = m_cfop;
            m_buffer.Reg01 << dia;
            diaAtual = int(m_buffer.Reg01.size()) - 1;
        } else if (tipo == u'2') {
            r02->LeLinha(linha);
            TECFImportacaoBufferHandle::TAliquota a;
            a.Mfd = ultimaMfd;
            a.Dia = diaAtual;
            a.DtMovDia = Data(r02, "DTMOVDIA");
            a.Data = Data(r02, "DATA");
            if (!a.Data.isValid())
                a.Data = a.DtMovDia;
            a.VlrLiquido = Centavos(r02, "VLR_LIQUIDO");
            a.BaseIcms = Centavos(r02, "BASE_ICMS");
            a.AliqIcms = Centavos(r02, "ALIQ_ICMS");
            a.VlrIcms = Centavos(r02, "VLR_ICMS");
            a.VlrIsento = Centavos(r02, "VLR_ISICMS");
            a.VlrOutras = Centavos(r02, "VLR_OUTICMS");
            a.VlrSubst = Centavos(r02, "VLR_SUBTRIB");
            // Substitution is told by the first rate line of the day only.
            if (diaAtual >= 0 && aliquotasDoDia == 0 && a.VlrSubst.Sign() > 0)
                m_buffer.Reg01[diaAtual].CfopSubst = m_cfopSubst;
            ++aliquotasDoDia;
            m_buffer.Reg02 << a;
        } else if (tipo == u'5') {
            r05->LeLinha(linha);
            m_buffer.Reg05 << Inteiro(r05, "TOTAL_REG2");
        } else if (tipo == u'6') {
            r06->LeLinha(linha);
            ++m_buffer.Reg06;
            m_buffer.TotTp1 = Inteiro(r06, "TOTAL_REG1");
            m_buffer.TotGer = Inteiro(r06, "TOTAL_GER");
        }
    }
    ValidaDados();
}

void TECFImportacaoHandle::ValidaDados()
{
    QVector<int> ordem(m_buffer.Reg01.size());
    for (int i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    const auto& dias = m_buffer.Reg01;
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        return dias[a].Mfd != dias[b].Mfd ? dias[a].Mfd < dias[b].Mfd : dias[a].Coo < dias[b].Coo;
    });
    TKxWaitGuard espera(QStringLiteral("Validando os dados Tipo 1 ... "), int(ordem.size()));
    for (int i = 0; i < ordem.size(); ++i) {
        KxWaitStep();
        const auto& dia = dias[ordem[i]];
        if (!NaoImportado(dia.Mfd, dia.Coo))
            m_buffer.Erros << QStringLiteral("Registro já importado ") + dia.Mfd + QStringLiteral("  ") +
                                  QString::number(dia.Coo);
    }
    KxWaitShow(QStringLiteral("Validando os dados Tipo 2 ... "), int(m_buffer.Reg02.size()));
    if (m_buffer.TotTp1 != m_buffer.Reg01.size())
        m_buffer.Erros << QStringLiteral("Número de registros tipo 1 diferente do total informado");
    const qint64 total = m_buffer.Reg00 + m_buffer.Reg01.size() + m_buffer.Reg02.size() + m_buffer.Reg05.size() +
                         m_buffer.Reg06;
    if (m_buffer.TotGer != total)
        m_buffer.Erros << QStringLiteral("Número total de registros diferente do total informado");
}

void TECFImportacaoHandle::GravaDados()
{
    for (const QString& e : std::as_const(m_buffer.Erros))
        if (!e.trimmed().isEmpty())
            return;
    const auto& dias = m_buffer.Reg01;
    QVector<int> ordem(dias.size());
    for (int i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        return dias[a].Mfd != dias[b].Mfd ? dias[a].Mfd < dias[b].Mfd : dias[a].Coo < dias[b].Coo;
    });
    TKxWaitGuard espera(QStringLiteral("Gravando dados ..."), int(ordem.size()));
    TECF ecf;
    TECFFiscal fiscal;
    ecf.LoadNew();
    fiscal.LoadNew();
    for (int d : ordem) {
        KxWaitStep();
        const auto& dia = dias[d];
        ecf.Append();
        ecf.SetFieldAsString(TECF::Mfd, dia.Mfd);
        ecf.SetFieldAsInteger(TECF::ContadorCF, dia.ContadorCF);
        ecf.SetFieldMoney(TECF::Vlr_Cancelamento, dia.VlrCancelamento);
        ecf.SetFieldMoney(TECF::Vlr_Descontos, dia.VlrDescontos);
        ecf.SetFieldMoney(TECF::Vlr_ISS, dia.VlrIss);
        ecf.SetFieldAsInteger(TECF::COO, dia.Coo);
        ecf.SetFieldAsInteger(TECF::CF_Inicial, dia.CfInicial);
        ecf.SetFieldAsInteger(TECF::CF_Final, dia.CfFinal);
        ecf.SetFieldAsInteger(TECF::CRO, dia.ContRo);
        ecf.SetFieldAsInteger(TECF::Fk_empresa, dia.Empresa);
        ecf.SetFieldAsString(TECF::fk_natoperpadrao, dia.Cfop);
        ecf.SetFieldAsString(TECF::fk_natopersubst, dia.CfopSubst);
        ecf.SetFieldAsInteger(TECF::Ecf, dia.Ecf);
        ecf.SetFieldNull(TECF::NumeroMapa);  // the summary map numbers the day
        ecf.ApplyUpdates(0);
        const int chave = ecf.GetFieldAsInteger(TECF::pk_ecf);
        // The rate lines that follow this day record, and only those.
        for (const auto& a : m_buffer.Reg02) {
            if (a.Dia != d)
                continue;
            fiscal.Append();
            fiscal.SetFieldAsDateTime(TECFFiscal::Data, Dia(a.Data));
            fiscal.SetFieldMoney(TECFFiscal::Vlr_Liquido, a.VlrLiquido);
            fiscal.SetFieldMoney(TECFFiscal::Base_ICMS, a.BaseIcms);
            fiscal.SetFieldMoney(TECFFiscal::Aliq_ICMS, a.AliqIcms);
            fiscal.SetFieldMoney(TECFFiscal::Vlr_ICMS, a.VlrIcms);
            fiscal.SetFieldMoney(TECFFiscal::Vlr_IsICMS, a.VlrIsento);
            fiscal.SetFieldMoney(TECFFiscal::Vlr_OutICMS, a.VlrOutras);
            fiscal.SetFieldMoney(TECFFiscal::Vlr_SubTrib, a.VlrSubst);
            fiscal.SetFieldAsInteger(TECFFiscal::Fk_ECF, chave);
            if (a.DtMovDia.isValid())
                fiscal.SetFieldAsDateTime(TECFFiscal::Dtmovdia, Dia(a.DtMovDia));
            fiscal.ApplyUpdates(0);
        }
    }
}

QByteArray TECFImportacaoHandle::TextoLog() const
{
    QByteArray texto = "Mensagem              MFD            COO  \r\n";
    for (const QString& e : m_buffer.Erros)
        texto += KxCp1252Encode(e.left(100)) + "\r\n";
    return texto;
}

QString TECFImportacaoHandle::TrocaExtensao(const QString& arquivo, const QString& extensao)
{
    return arquivo.left(arquivo.size() - 3) + extensao;
}

QStringList TECFImportacaoHandle::ListaArquivos(const QString& pasta)
{
    QStringList r;
    const QDir dir(pasta.trimmed());
    if (pasta.trimmed().isEmpty() || !dir.exists())
        return r;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (fi.suffix().compare(QLatin1String("ECF"), Qt::CaseInsensitive) == 0)
            r << fi.fileName();
    return r;
}

QString TECFImportacaoHandle::ImportaArquivos(const QStringList& arquivos)
{
    TECFImportacaoBufferHandle buffer;
    QStringList mensagens;
    bool importou = false;
    for (const QString& arquivo : arquivos) {
        importou = false;
        TECFImportacaoHandle handle(arquivo, buffer);
        {
            TKxTransacao transacao(GetDefaultConnection());
            handle.Importa();
            if (!buffer.Erros.isEmpty()) {
                const QString log = TrocaExtensao(arquivo, QStringLiteral("LOG"));
                QSaveFile f(log);
                if (!f.open(QIODevice::WriteOnly) || f.write(handle.TextoLog()) < 0 || !f.commit())
                    throw EKxError(QStringLiteral("Não foi possível gravar o arquivo de log %1.").arg(log));
                mensagens << log;
                continue;  // nothing stored: the transaction rolls back
            }
            handle.GravaDados();
            if (AntesDoCommit)
                AntesDoCommit();
            transacao.Commit();
        }
        importou = true;
        // Marked imported only once its rows are committed.
        if (!QFile::rename(arquivo, TrocaExtensao(arquivo, QStringLiteral("BCK"))))
            mensagens << QStringLiteral("Arquivo Importado com sucesso. Erro renomeando arquivo!");
    }
    if (mensagens.isEmpty())
        return importou ? QStringLiteral("Importação realizada com sucesso.")
                        : QStringLiteral("Nenhum arquivo foi importado.");
    QString texto = QStringLiteral("Gerados arquivos de log:\r");
    for (const QString& m : std::as_const(mensagens))
        texto += m + u'\r';
    return texto;
}
