#include "notaeletronicabaruerihandle.h"

#include "notaeletronicabarueridao.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "notaeletronica.h"
#include "runtimesession.h"
#include "session.h"

#include <QFile>
#include <QFileInfo>

#include <initializer_list>

const QString TNotaEletronicaBarueriHandle::MsgJaEnviada = QStringLiteral("Nota já enviada.");
const QString TNotaEletronicaBarueriHandle::MsgSucesso = QStringLiteral("Nota processada com Sucesso.");
const QString TNotaEletronicaBarueriHandle::MsgDoisCodigos = QStringLiteral("Nota com mais de um Código de Serviço");
const QString TNotaEletronicaBarueriHandle::MsgSemNotas = QStringLiteral("Não existem notas no Periodo, Verifique.");

namespace {

struct BrTCampo {
    const char* nome;
    TFieldType tipo;
    int tamanho;
};

std::unique_ptr<TKxDataSet> BrCriaTabela(std::initializer_list<BrTCampo> campos)
{
    auto ds = std::make_unique<TKxDataSet>();
    for (const BrTCampo& c : campos) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(c.nome);
        def.DataType = c.tipo;
        def.Size = c.tamanho;
        ds->FieldDefs().append(def);
    }
    ds->CreateDataSet();
    return ds;
}

struct BrTCol {
    const char* nome;
    const char* tipo;
    int inicio;
    int fim;
};

void BrAdiciona(TKxColFormatList* registro, std::initializer_list<BrTCol> colunas)
{
    for (const BrTCol& c : colunas)
        registro->AddCol(QString::fromLatin1(c.nome), QString::fromLatin1(c.tipo), c.inicio, c.fim);
}

TKxField* BrCampo(const TKxDataSet* ds, const char* nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

QString BrTexto(const TKxDataSet* ds, const char* nome)
{
    return BrCampo(ds, nome)->AsString();
}

// Whole cents of an amount in ten-thousandths, half away from zero.
qint64 BrCentavos(qint64 decimos)
{
    return decimos >= 0 ? (decimos + 50) / 100 : -((-decimos + 50) / 100);
}

// Registrations, tax numbers and codes go to number columns as their digits,
// so a CNPJ stored as "12.345.678/0001-95" is not read as 0.
qint64 BrDigitos(const QString& texto)
{
    const QString d = OnlyDigits(texto);
    return d.isEmpty() ? 0 : d.right(18).toLongLong();
}

// The municipal registration as the city wants it: its first "-" and its
// first "." removed.
QString BrInscricaoMunicipal(QString ccm)
{
    qsizetype i = ccm.indexOf(QLatin1Char('-'));
    if (i >= 0)
        ccm.remove(i, 1);
    i = ccm.indexOf(QLatin1Char('.'));
    if (i >= 0)
        ccm.remove(i, 1);
    return ccm;
}

QTime BrHora(const QString& texto)
{
    const QString t = texto.trimmed();
    for (const char* formato : {"hh:mm:ss", "hh:mm", "h:mm", "hhmmss", "hhmm"}) {
        const QTime h = QTime::fromString(t, QString::fromLatin1(formato));
        if (h.isValid())
            return h;
    }
    return QTime(0, 0);
}

QList<int> BrChaves(const QString& lista)
{
    QList<int> chaves;
    for (const QString& parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int pk = parte.trimmed().toInt(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-A lista de notas selecionadas contém \"%1\", que não é uma chave de nota.")
                               .arg(parte.trimmed()));
        chaves << pk;
    }
    return chaves;
}

} // namespace

TNotaEletronicaBarueriHandle::TNotaEletronicaBarueriHandle()
    : m_resultado(BrCriaTabela({{"Pk_Nota", ftInteger, 0},
                              {"Numero", ftString, 6},
                              {"Erro", ftString, 50},
                              {"Cliente", ftString, 50}}))
{
}

TNotaEletronicaBarueriHandle::~TNotaEletronicaBarueriHandle() = default;

void TNotaEletronicaBarueriHandle::AdicionaResultado(int pk, const QString& numero, const QString& erro,
                                                     const QString& cliente)
{
    m_resultado->Append();
    m_resultado->FieldByName(QStringLiteral("Pk_Nota"))->SetAsInteger(pk);
    m_resultado->FieldByName(QStringLiteral("Numero"))->SetAsString(numero.left(6));
    m_resultado->FieldByName(QStringLiteral("Erro"))->SetAsString(erro.left(50));
    m_resultado->FieldByName(QStringLiteral("Cliente"))->SetAsString(cliente.left(50));
    m_resultado->Post();
}

void TNotaEletronicaBarueriHandle::ListaNotas()
{
    m_notas = TNotaEletronicaBarueriDAO::SqlNotasPeriodo(Serie, DataInicial, DataFinal).CriaQuery();
    m_notas->Open();
}

void TNotaEletronicaBarueriHandle::DefineLayout()
{
    m_layout = std::make_unique<TKxFormatText>();
    TKxFormatText* l = m_layout.get();
    l->ExtArq = QStringLiteral("TXT");
    l->FormatoNomArq = QStringLiteral("TEXTO");
    l->FormatoData = QStringLiteral("YYYYMMDD");
    l->ZerosEsquerda = true;
    l->TamLinha = 18;
    BrAdiciona(l->AddRegistro(QStringLiteral("REG_01")),
             {{"TIPO", "N", 1, 1}, {"INSMUN", "C", 2, 8}, {"VERSAO", "C", 9, 14}, {"IDRemessa", "N", 15, 25}});
    BrAdiciona(l->AddRegistro(QStringLiteral("REG_02")),
             {{"TpRg", "N", 1, 1},
              {"TPRPS", "C", 2, 6},
              {"SERIERPS", "C", 7, 10},
              {"SERIENFE", "C", 11, 15},
              {"NUMERO", "N", 16, 25},
              {"DTEMIRPS", "D", 26, 33},
              {"HrRPS", "H", 34, 39},
              {"SIT", "C", 40, 40},
              {"CodMotCanc", "C", 41, 42},
              {"NumNFeCanc", "N", 43, 49},
              {"SerieNFeCan", "C", 50, 54},
              {"DtNFeCanc", "D", 55, 62},
              {"DescCanc", "C", 63, 242},
              {"CODSRV", "N", 243, 251},
              {"LocalServ", "C", 252, 252},
              {"ViaPublica", "C", 253, 253},
              {"EnderLograd", "C", 254, 328},
              {"EnderNum", "C", 329, 337},
              {"EnderCompl", "C", 338, 367},
              {"Bairro", "C", 368, 407},
              {"Cidade", "C", 408, 447},
              {"UF", "C", 448, 449},
              {"CEP", "C", 450, 457},
              {"QtdServ", "N", 458, 463},
              {"VlrServ", "N", 464, 478},
              {"Reservado", "C", 479, 483},
              {"VlrTotRet", "N", 484, 498},
              {"TomadorEx", "N", 499, 499},
              {"PaisTomaEx", "N", 500, 502},
              {"Exportacao", "N", 503, 503},
              {"TpPessoa", "N", 504, 504},
              {"CNPJ", "N", 505, 518},
              {"TomadorRazao", "C", 519, 578},
              {"TomadorEnder", "C", 579, 653},
              {"TomadorNumero", "C", 654, 662},
              {"TomadorComp", "C", 663, 692},
              {"TomadorBairro", "C", 693, 732},
              {"TomadorCidade", "C", 733, 772},
              {"TomadorUF", "C", 773, 774},
              {"TomadorCep", "C", 775, 782},
              {"TomadorEmail", "C", 783, 934},
              {"Fatura", "N", 935, 940},
              {"VlrFatura", "N", 941, 955},
              {"FormPgto", "C", 956, 970},
              {"DiscServico", "C", 971, 1970}});
    BrAdiciona(l->AddRegistro(QStringLiteral("REG_03")), {{"TIPO", "N", 1, 1}, {"Codigo", "C", 2, 3}, {"Valor", "N", 4, 18}});
    BrAdiciona(l->AddRegistro(QStringLiteral("REG_09")),
             {{"TIPO", "N", 1, 1}, {"TotLinhas", "N", 2, 8}, {"TOTVLRSRV", "N", 9, 23}, {"TOTVLRDED", "N", 24, 38}});
}

int TNotaEletronicaBarueriHandle::ProximoSufixoRemessa()
{
    TKxConnection* c = GetDefaultConnection();
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    const TSqlComando contador = TNotaEletronicaBarueriDAO::SqlContadorRemessa(empresa);
    const auto linhas = kxsql::Select(c, contador.Sql, contador.Params);
    const int proxima = linhas.isEmpty() ? 1 : linhas.first().value(0).toInt() % 99 + 1;
    const TSqlComando grava = TNotaEletronicaBarueriDAO::SqlGravaContadorRemessa(empresa, proxima, !linhas.isEmpty());
    kxsql::Exec(c, grava.Sql, grava.Params);
    return proxima;
}

void TNotaEletronicaBarueriHandle::GeraRegistro01(int sufixoRemessa)
{
    TotalRetencoes = 0;
    TKxColFormatList* r = m_layout->Registro(QStringLiteral("REG_01"));
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    const QDate data = DataRemessa.isValid() ? DataRemessa : GetDefaultConnection()->DATE();
    r->ColByName(QStringLiteral("TIPO"))->SetAsInteger(1);
    r->ColByName(QStringLiteral("INSMUN"))->SetAsString(BrInscricaoMunicipal(empresa->GetFieldAsString(TEmpresa::ccm)));
    r->ColByName(QStringLiteral("VERSAO"))->SetAsString(QStringLiteral("PMB002"));
    r->ColByName(QStringLiteral("IDRemessa"))
        ->SetAsInteger((data.toString(QStringLiteral("yyyyMMdd")) + QString::number(sufixoRemessa)).toLongLong());
    m_layout->GravaRegistro(QStringLiteral("REG_01"));
    LinhasGravadas = 1;
}

void TNotaEletronicaBarueriHandle::GetMensagens(int pedidoNota, QString& texto) const
{
    const auto q = TNotaEletronicaBarueriDAO::SqlMensagens(pedidoNota).CriaQuery();
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        texto += BrTexto(q.get(), "MENSAGEM") + QLatin1Char('|');
}

qint64 TNotaEletronicaBarueriHandle::GetTotalRetencoes(int pedidoNota) const
{
    const auto q = TNotaEletronicaBarueriDAO::SqlRetencoes(pedidoNota).CriaQuery();
    q->Open();
    if (q->IsEmpty())
        return 0;
    q->First();
    return BrCampo(q.get(), "VLRIR")->AsCurrency() + BrCampo(q.get(), "VLRCOFINS")->AsCurrency() +
           BrCampo(q.get(), "VLRPIS")->AsCurrency() + BrCampo(q.get(), "VLRCSLL")->AsCurrency();
}

void TNotaEletronicaBarueriHandle::GeraRegistro02(const QList<int>& notas)
{
    TotalServicos = 0;
    const auto q = TNotaEletronicaBarueriDAO::SqlNotasArquivo(notas).CriaQuery();
    q->Open();
    if (q->IsEmpty()) {
        Mensagem(MsgSemNotas, 0);
        return;
    }
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    const int municipioEmpresa = empresa->GetFieldAsInteger(TEmpresa::Fk_Municipio);
    TKxColFormatList* r = m_layout->Registro(QStringLiteral("REG_02"));
    const auto col = [r](const char* nome) { return r->ColByName(QString::fromLatin1(nome)); };
    for (q->First(); !q->Eof(); q->Next()) {
        const TKxDataSet* n = q.get();
        const int pk = BrCampo(n, "PK_PEDIDONOTA")->AsInteger();
        const QString numero = BrTexto(n, "NUMERO");
        const QString nome = BrTexto(n, "NOME");
        if (TNotaEletronicaBarueriDAO::SqlNotaEnviada(pk).PrimeiroValor().isValid()) {
            AdicionaResultado(pk, numero, MsgJaEnviada, nome);
            continue;
        }
        const auto codigos = TNotaEletronicaBarueriDAO::SqlCodigosServico(pk).CriaQuery();
        codigos->Open();
        // Checked before anything is written; met here only when a note
        // changed while the file was written.
        if (codigos->RecordCount() > 1)
            throw EKxError(QStringLiteral("-A nota %1 tem mais de um código de serviço.").arg(numero));
        codigos->First();
        const QString codigo = codigos->IsEmpty() ? QString() : BrTexto(codigos.get(), "FK_CODIGOSERVICO").trimmed();

        for (int i = 0; i < r->Count(); ++i)
            r->GetCol(i)->SetValue(QVariant());

        const bool cancelada = BrCampo(n, "FK_NOTASAIDASTATUS")->AsInteger() == 4;
        const QString pessoa = BrTexto(n, "TIPOPESSOA").trimmed().toUpper();
        const bool exterior = pessoa == QStringLiteral("E");
        const QDate emissao = BrCampo(n, "DATAEMISSAO")->AsDate();
        const QString serie = BrTexto(n, "FK_SERIENOTA");

        col("TpRg")->SetAsInteger(2);
        col("TPRPS")->SetAsString(QStringLiteral("RPS"));
        col("SERIERPS")->SetAsString(serie);
        col("NUMERO")->SetAsInteger(BrDigitos(numero));
        col("DTEMIRPS")->SetAsDateTime(emissao);
        col("HrRPS")->SetAsDateTime(QDateTime(QDate(1899, 12, 30), BrHora(BrTexto(n, "HORAEMISSAO"))));
        col("SIT")->SetAsString(cancelada ? QStringLiteral("C") : QStringLiteral("E"));
        if (cancelada) {
            col("CodMotCanc")->SetAsString(QStringLiteral("C"));
            col("NumNFeCanc")->SetAsInteger(BrDigitos(numero));
            col("SerieNFeCan")->SetAsString(serie);
            col("DtNFeCanc")->SetAsDateTime(emissao);
            col("DescCanc")->SetAsString(BrTexto(n, "MOTIVOCANCELAMENTO"));
        }
        col("CODSRV")->SetAsInteger(BrDigitos(codigo));
        col("LocalServ")->SetAsString(BrCampo(n, "CIDCODSERV")->AsInteger() == municipioEmpresa ? QStringLiteral("1")
                                                                                             : QStringLiteral("2"));
        col("ViaPublica")->SetAsString(QStringLiteral("2"));
        col("EnderLograd")->SetAsString(BrTexto(n, "ENDSERV"));
        col("EnderNum")->SetAsString(BrTexto(n, "ENDSERVNUM"));
        col("EnderCompl")->SetAsString(BrTexto(n, "ENDSERVCOMP"));
        col("Bairro")->SetAsString(BrTexto(n, "ENDSERVBAIRRO"));
        col("Cidade")->SetAsString(BrTexto(n, "CIDSERVICO"));
        col("UF")->SetAsString(BrTexto(n, "UFSERVICO"));
        // A postal code stored with its hyphen or dot would lose its last digit.
        col("CEP")->SetAsString(OnlyDigits(BrTexto(n, "ENDSERVCEP")));

        qint64 quantidade = 0;
        qint64 unitarios = 0;
        QString descricao;
        const auto itens = TNotaEletronicaBarueriDAO::SqlItens(pk).CriaQuery();
        itens->Open();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            quantidade += BrCampo(itens.get(), "QUANTIDADE")->AsInteger();
            unitarios += BrCampo(itens.get(), "VLRUNITARIO")->AsCurrency();
            descricao += BrTexto(itens.get(), "DESCRICAO") + QLatin1Char('|');
            TotalServicos += BrCampo(itens.get(), "VALORCONTABIL")->AsCurrency();
        }
        GetMensagens(pk, descricao);
        col("QtdServ")->SetAsInteger(quantidade);
        col("VlrServ")->SetAsInteger(BrCentavos(unitarios));
        col("VlrTotRet")->SetAsInteger(BrCentavos(GetTotalRetencoes(pk)));
        col("TomadorEx")->SetAsInteger(exterior ? 1 : 2);
        col("PaisTomaEx")->SetAsInteger(BrDigitos(BrTexto(n, "CODALTERNATIVO")));
        col("Exportacao")->SetAsInteger(exterior ? 1 : 2);
        if (pessoa == QStringLiteral("J"))
            col("TpPessoa")->SetAsInteger(2);
        else if (pessoa == QStringLiteral("F"))
            col("TpPessoa")->SetAsInteger(1);
        col("TomadorRazao")->SetAsString(nome);
        if (!exterior) {
            col("CNPJ")->SetAsInteger(BrDigitos(BrTexto(n, "CPF")));
            col("TomadorEnder")->SetAsString(BrTexto(n, "ENDCLI"));
            col("TomadorNumero")->SetAsString(BrTexto(n, "ENDCLINUM"));
            col("TomadorComp")->SetAsString(BrTexto(n, "ENDCLICOMP"));
            col("TomadorBairro")->SetAsString(BrTexto(n, "ENDCLIBAIRRO"));
            col("TomadorCidade")->SetAsString(BrTexto(n, "CIDCLI"));
            col("TomadorUF")->SetAsString(BrTexto(n, "ENDCLIUF"));
            col("TomadorCep")->SetAsString(OnlyDigits(BrTexto(n, "ENDCLICEP")));
        }
        col("TomadorEmail")->SetAsString(BrTexto(n, "EMAIL"));
        const auto fatura = TNotaEletronicaBarueriDAO::SqlFatura(pk).CriaQuery();
        fatura->Open();
        if (!fatura->IsEmpty()) {
            fatura->First();
            col("Fatura")->SetAsInteger(BrDigitos(BrTexto(fatura.get(), "NUMERO")));
            col("VlrFatura")->SetAsInteger(BrCentavos(BrCampo(fatura.get(), "VALORPARCELA")->AsCurrency()));
            col("FormPgto")->SetAsString(BrTexto(fatura.get(), "DESCRICAO"));
        }
        col("DiscServico")->SetAsString(descricao);

        AdicionaResultado(pk, numero, MsgSucesso, nome);
        m_layout->GravaRegistro(QStringLiteral("REG_02"));
        ++LinhasGravadas;
        GeraRegistro03(pk);
        GravaNotaEletronica(pk);
    }
}

void TNotaEletronicaBarueriHandle::GeraRegistro03(int pedidoNota)
{
    const auto q = TNotaEletronicaBarueriDAO::SqlRetencoes(pedidoNota).CriaQuery();
    q->Open();
    if (q->IsEmpty())
        return;
    q->First();
    TKxColFormatList* r = m_layout->Registro(QStringLiteral("REG_03"));
    const std::pair<const char*, const char*> impostos[] = {
        {"VLRIR", "01"}, {"VLRPIS", "02"}, {"VLRCOFINS", "03"}, {"VLRCSLL", "04"}};
    for (const auto& [coluna, codigo] : impostos) {
        const qint64 valor = BrCampo(q.get(), coluna)->AsCurrency();
        if (valor <= 0)
            continue;
        r->ColByName(QStringLiteral("TIPO"))->SetAsInteger(3);
        r->ColByName(QStringLiteral("Codigo"))->SetAsString(QString::fromLatin1(codigo));
        r->ColByName(QStringLiteral("Valor"))->SetAsInteger(BrCentavos(valor));
        m_layout->GravaRegistro(QStringLiteral("REG_03"));
        TotalRetencoes += valor;
        ++LinhasGravadas;
    }
}

void TNotaEletronicaBarueriHandle::GeraRegistro09()
{
    TKxColFormatList* r = m_layout->Registro(QStringLiteral("REG_09"));
    r->ColByName(QStringLiteral("TIPO"))->SetAsInteger(9);
    r->ColByName(QStringLiteral("TotLinhas"))->SetAsInteger(LinhasGravadas + 1);
    r->ColByName(QStringLiteral("TOTVLRSRV"))->SetAsInteger(BrCentavos(TotalServicos));
    r->ColByName(QStringLiteral("TOTVLRDED"))->SetAsInteger(BrCentavos(TotalRetencoes));
    m_layout->GravaRegistro(QStringLiteral("REG_09"));
}

void TNotaEletronicaBarueriHandle::GravaNotaEletronica(int pedidoNota)
{
    TKxConnection* conexao = GetDefaultConnection();
    const QTime agora = conexao->DATETIME().time();
    const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    TNotaEletronica nota;
    nota.LoadNew();
    nota.Append();
    nota.SetFieldAsInteger(TNotaEletronica::fk_pedidonota, pedidoNota);
    if (usuario > 0)
        nota.SetFieldAsInteger(TNotaEletronica::fk_cooperador_envio, usuario);
    nota.SetFieldAsString(TNotaEletronica::cancelado, QStringLiteral("0"));
    nota.FieldOf(TNotaEletronica::dttransmissao)->SetAsDate(conexao->DATE());
    nota.FieldOf(TNotaEletronica::hrtransmissao)->SetAsTime(QTime(agora.hour(), agora.minute()));
    nota.Post();
    nota.ApplyUpdates(0);
}

void TNotaEletronicaBarueriHandle::GerarArquivo()
{
    const QList<int> notas = BrChaves(NotasSelecionadas);
    m_resultado->EmptyDataSet();
    LinhasGravadas = 0;
    TotalServicos = 0;
    TotalRetencoes = 0;

    TKxTransacao transacao(GetDefaultConnection());
    // A note with items of two service codes cannot go: the whole generation
    // is refused before anything is written, naming every such note.
    {
        const auto q = TNotaEletronicaBarueriDAO::SqlNotasArquivo(notas).CriaQuery();
        q->Open();
        QStringList recusadas;
        for (q->First(); !q->Eof(); q->Next()) {
            const int pk = BrCampo(q.get(), "PK_PEDIDONOTA")->AsInteger();
            if (TNotaEletronicaBarueriDAO::SqlNotaEnviada(pk).PrimeiroValor().isValid())
                continue;
            const auto codigos = TNotaEletronicaBarueriDAO::SqlCodigosServico(pk).CriaQuery();
            codigos->Open();
            if (codigos->RecordCount() > 1) {
                AdicionaResultado(pk, BrTexto(q.get(), "NUMERO"), MsgDoisCodigos, BrTexto(q.get(), "NOME"));
                recusadas << BrTexto(q.get(), "NUMERO").trimmed();
            }
        }
        if (!recusadas.isEmpty())
            throw EKxError(QStringLiteral("-%1: %2. Nenhum arquivo foi gerado.")
                               .arg(recusadas.size() == 1 ? QStringLiteral("A nota tem mais de um código de serviço")
                                                          : QStringLiteral("As notas têm mais de um código de serviço"),
                                    recusadas.join(QStringLiteral(", "))));
    }

    DefineLayout();
    const QFileInfo destino(NomeArquivo.trimmed().isEmpty()
                                ? m_layout->FormatoNomArq + QLatin1Char('.') + m_layout->ExtArq
                                : NomeArquivo);
    m_layout->Diretorio = destino.absolutePath() + QLatin1Char('/');
    m_layout->NomeArquivo = destino.fileName();
    const int sufixo = ProximoSufixoRemessa();
    m_layout->CriaArquivo();
    try {
        GeraRegistro01(sufixo);
        GeraRegistro02(notas);
        GeraRegistro09();
    } catch (const EKxDatabaseError& e) {
        m_layout->DescartaArquivo();
        if (!e.IsUniqueViolation())
            throw;
        // Another workstation recorded one of these notes after it was read.
        throw EKxError(QStringLiteral("-Outra estação registrou como enviada uma das notas selecionadas enquanto o "
                                      "arquivo era gerado. Nenhum arquivo foi gravado e nenhuma nota foi registrada; "
                                      "gere o arquivo novamente."));
    } catch (...) {
        m_layout->DescartaArquivo();
        throw;
    }
    // The file takes its name just before the notes are recorded for good; a
    // commit that fails takes it away again.
    m_layout->FechaArquivo();
    try {
        transacao.Commit();
    } catch (...) {
        QFile::remove(destino.absoluteFilePath());
        throw;
    }
}

TKxDataSet* TNotaEletronicaBarueriHandle::LeArquivoRetorno(const QString& arquivo)
{
    m_retorno = BrCriaTabela({{"NFE", ftString, 6},
                            {"EMISSAO", ftTimeStamp, 0},
                            {"HORAEMI", ftString, 6},
                            {"CODVERIF", ftString, 30},
                            {"Serie", ftString, 10},
                            {"RPS", ftString, 10},
                            {"Cliente", ftString, 30}});
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("Erro de entrada/saída ao abrir o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    const QByteArray bytes = f.readAll();
    const QString texto = KxCp1252Decode(bytes.constData(), bytes.size());
    for (QString linha : texto.split(QLatin1Char('\n'))) {
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        if (!linha.startsWith(QLatin1Char('2')))
            continue;
        const auto parte = [&linha](int inicio, int fim) { return linha.mid(inicio - 1, fim - inicio + 1).trimmed(); };
        const QDate emissao = QDate::fromString(parte(19, 20) + QLatin1Char('/') + parte(17, 18) + QLatin1Char('/') +
                                                    parte(13, 16),
                                                QStringLiteral("dd/MM/yyyy"));
        if (!emissao.isValid())
            throw EKxError(QStringLiteral("-A data de emissão \"%1\" da NFS-e %2 do arquivo de retorno não é válida.")
                               .arg(linha.mid(12, 8), parte(7, 12)));
        m_retorno->Append();
        m_retorno->FieldByName(QStringLiteral("NFE"))->SetAsString(parte(7, 12));
        m_retorno->FieldByName(QStringLiteral("EMISSAO"))->SetAsDateTime(QDateTime(emissao, QTime(0, 0)));
        m_retorno->FieldByName(QStringLiteral("HORAEMI"))->SetAsString(parte(21, 26));
        m_retorno->FieldByName(QStringLiteral("CODVERIF"))->SetAsString(parte(27, 50));
        m_retorno->FieldByName(QStringLiteral("Serie"))->SetAsString(parte(51, 54));
        m_retorno->FieldByName(QStringLiteral("RPS"))->SetAsString(parte(55, 64));
        m_retorno->FieldByName(QStringLiteral("Cliente"))->SetAsString(parte(108, 137));
        m_retorno->Post();
    }
    m_retorno->First();
    return m_retorno.get();
}

int TNotaEletronicaBarueriHandle::GravaRetorno(TKxDataSet* lista)
{
    if (!lista || lista->IsEmpty())
        return 0;
    TKxConnection* conexao = GetDefaultConnection();
    TKxTransacao transacao(conexao);
    const QDate hoje = conexao->DATE();
    const QTime agora = conexao->DATETIME().time();
    const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    int gravadas = 0;
    for (lista->First(); !lista->Eof(); lista->Next()) {
        const QString rpsTexto = BrTexto(lista, "RPS").trimmed();
        bool ok = false;
        const qint64 rps = rpsTexto.toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-O RPS \"%1\" do arquivo de retorno não é um número. Nada foi gravado.")
                               .arg(rpsTexto));
        const QVariant pk = TNotaEletronicaBarueriDAO::SqlPkNotaEletronica(rps, BrTexto(lista, "Serie")).PrimeiroValor();
        if (!pk.isValid() || pk.isNull())
            continue;
        TNotaEletronica nota;
        if (!nota.LoadByPk(pk) || nota.IsEmpty())
            continue;
        nota.Edit();
        nota.SetFieldAsString(TNotaEletronica::numeronfe, BrTexto(lista, "NFE"));
        nota.FieldOf(TNotaEletronica::dtemissaonfe)->SetAsDate(BrCampo(lista, "EMISSAO")->AsDate());
        nota.FieldOf(TNotaEletronica::hremissaonfe)->SetAsTime(BrHora(BrTexto(lista, "HORAEMI")));
        nota.SetFieldAsString(TNotaEletronica::codverificacao, BrTexto(lista, "CODVERIF"));
        nota.FieldOf(TNotaEletronica::dtleitura)->SetAsDate(hoje);
        nota.FieldOf(TNotaEletronica::hrleitura)->SetAsTime(QTime(agora.hour(), agora.minute()));
        if (usuario > 0)
            nota.SetFieldAsInteger(TNotaEletronica::fk_cooperador_retorno, usuario);
        nota.Post();
        nota.ApplyUpdates(0);
        ++gravadas;
    }
    transacao.Commit();
    return gravadas;
}
