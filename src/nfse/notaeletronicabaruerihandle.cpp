#include "notaeletronicabaruerihandle.h"

#include "notaeletronicabarueridao.h"
#include "nfsetexto.h"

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
    using nfsetexto::AdicionaColunas;
    AdicionaColunas(l->AddRegistro(QStringLiteral("REG_01")),
                    {{"TIPO", "N", 1, 1}, {"INSMUN", "C", 2, 8}, {"VERSAO", "C", 9, 14}, {"IDRemessa", "N", 15, 25}});
    AdicionaColunas(l->AddRegistro(QStringLiteral("REG_02")),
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
    AdicionaColunas(l->AddRegistro(QStringLiteral("REG_03")),
                    {{"TIPO", "N", 1, 1}, {"Codigo", "C", 2, 3}, {"Valor", "N", 4, 18}});
    AdicionaColunas(l->AddRegistro(QStringLiteral("REG_09")),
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
    r->ColByName(QStringLiteral("INSMUN"))->SetAsString(nfsetexto::InscricaoMunicipal(empresa->GetFieldAsString(TEmpresa::ccm)));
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
        texto += nfsetexto::Texto(q.get(), "MENSAGEM") + QLatin1Char('|');
}

qint64 TNotaEletronicaBarueriHandle::GetTotalRetencoes(int pedidoNota) const
{
    const auto q = TNotaEletronicaBarueriDAO::SqlRetencoes(pedidoNota).CriaQuery();
    q->Open();
    if (q->IsEmpty())
        return 0;
    q->First();
    return nfsetexto::Campo(q.get(), "VLRIR")->AsCurrency() + nfsetexto::Campo(q.get(), "VLRCOFINS")->AsCurrency() +
           nfsetexto::Campo(q.get(), "VLRPIS")->AsCurrency() + nfsetexto::Campo(q.get(), "VLRCSLL")->AsCurrency();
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
        const int pk = nfsetexto::Campo(n, "PK_PEDIDONOTA")->AsInteger();
        const QString numero = nfsetexto::Texto(n, "NUMERO");
        const QString nome = nfsetexto::Texto(n, "NOME");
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
        const QString codigo = codigos->IsEmpty() ? QString() : nfsetexto::Texto(codigos.get(), "FK_CODIGOSERVICO").trimmed();

        for (int i = 0; i < r->Count(); ++i)
            r->GetCol(i)->SetValue(QVariant());

        const bool cancelada = nfsetexto::Campo(n, "FK_NOTASAIDASTATUS")->AsInteger() == 4;
        const QString pessoa = nfsetexto::Texto(n, "TIPOPESSOA").trimmed().toUpper();
        const bool exterior = pessoa == QStringLiteral("E");
        const QDate emissao = nfsetexto::Campo(n, "DATAEMISSAO")->AsDate();
        const QString serie = nfsetexto::Texto(n, "FK_SERIENOTA");

        col("TpRg")->SetAsInteger(2);
        col("TPRPS")->SetAsString(QStringLiteral("RPS"));
        col("SERIERPS")->SetAsString(serie);
        col("NUMERO")->SetAsInteger(nfsetexto::Digitos(numero));
        col("DTEMIRPS")->SetAsDateTime(emissao);
        col("HrRPS")->SetAsDateTime(QDateTime(QDate(1899, 12, 30), BrHora(nfsetexto::Texto(n, "HORAEMISSAO"))));
        col("SIT")->SetAsString(cancelada ? QStringLiteral("C") : QStringLiteral("E"));
        if (cancelada) {
            col("CodMotCanc")->SetAsString(QStringLiteral("C"));
            col("NumNFeCanc")->SetAsInteger(nfsetexto::Digitos(numero));
            col("SerieNFeCan")->SetAsString(serie);
            col("DtNFeCanc")->SetAsDateTime(emissao);
            col("DescCanc")->SetAsString(nfsetexto::Texto(n, "MOTIVOCANCELAMENTO"));
        }
        col("CODSRV")->SetAsInteger(nfsetexto::Digitos(codigo));
        col("LocalServ")->SetAsString(nfsetexto::Campo(n, "CIDCODSERV")->AsInteger() == municipioEmpresa ? QStringLiteral("1")
                                                                                             : QStringLiteral("2"));
        col("ViaPublica")->SetAsString(QStringLiteral("2"));
        col("EnderLograd")->SetAsString(nfsetexto::Texto(n, "ENDSERV"));
        col("EnderNum")->SetAsString(nfsetexto::Texto(n, "ENDSERVNUM"));
        col("EnderCompl")->SetAsString(nfsetexto::Texto(n, "ENDSERVCOMP"));
        col("Bairro")->SetAsString(nfsetexto::Texto(n, "ENDSERVBAIRRO"));
        col("Cidade")->SetAsString(nfsetexto::Texto(n, "CIDSERVICO"));
        col("UF")->SetAsString(nfsetexto::Texto(n, "UFSERVICO"));
        // A postal code stored with its hyphen or dot would lose its last digit.
        col("CEP")->SetAsString(OnlyDigits(nfsetexto::Texto(n, "ENDSERVCEP")));

        qint64 quantidade = 0;
        qint64 unitarios = 0;
        QString descricao;
        const auto itens = TNotaEletronicaBarueriDAO::SqlItens(pk).CriaQuery();
        itens->Open();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            quantidade += nfsetexto::Campo(itens.get(), "QUANTIDADE")->AsInteger();
            unitarios += nfsetexto::Campo(itens.get(), "VLRUNITARIO")->AsCurrency();
            descricao += nfsetexto::Texto(itens.get(), "DESCRICAO") + QLatin1Char('|');
            TotalServicos += nfsetexto::Campo(itens.get(), "VALORCONTABIL")->AsCurrency();
        }
        GetMensagens(pk, descricao);
        col("QtdServ")->SetAsInteger(quantidade);
        col("VlrServ")->SetAsInteger(nfsetexto::Centavos(unitarios));
        col("VlrTotRet")->SetAsInteger(nfsetexto::Centavos(GetTotalRetencoes(pk)));
        col("TomadorEx")->SetAsInteger(exterior ? 1 : 2);
        col("PaisTomaEx")->SetAsInteger(nfsetexto::Digitos(nfsetexto::Texto(n, "CODALTERNATIVO")));
        col("Exportacao")->SetAsInteger(exterior ? 1 : 2);
        if (pessoa == QStringLiteral("J"))
            col("TpPessoa")->SetAsInteger(2);
        else if (pessoa == QStringLiteral("F"))
            col("TpPessoa")->SetAsInteger(1);
        col("TomadorRazao")->SetAsString(nome);
        if (!exterior) {
            col("CNPJ")->SetAsInteger(nfsetexto::Digitos(nfsetexto::Texto(n, "CPF")));
            col("TomadorEnder")->SetAsString(nfsetexto::Texto(n, "ENDCLI"));
            col("TomadorNumero")->SetAsString(nfsetexto::Texto(n, "ENDCLINUM"));
            col("TomadorComp")->SetAsString(nfsetexto::Texto(n, "ENDCLICOMP"));
            col("TomadorBairro")->SetAsString(nfsetexto::Texto(n, "ENDCLIBAIRRO"));
            col("TomadorCidade")->SetAsString(nfsetexto::Texto(n, "CIDCLI"));
            col("TomadorUF")->SetAsString(nfsetexto::Texto(n, "ENDCLIUF"));
            col("TomadorCep")->SetAsString(OnlyDigits(nfsetexto::Texto(n, "ENDCLICEP")));
        }
        col("TomadorEmail")->SetAsString(nfsetexto::Texto(n, "EMAIL"));
        const auto fatura = TNotaEletronicaBarueriDAO::SqlFatura(pk).CriaQuery();
        fatura->Open();
        if (!fatura->IsEmpty()) {
            fatura->First();
            col("Fatura")->SetAsInteger(nfsetexto::Digitos(nfsetexto::Texto(fatura.get(), "NUMERO")));
            col("VlrFatura")->SetAsInteger(nfsetexto::Centavos(nfsetexto::Campo(fatura.get(), "VALORPARCELA")->AsCurrency()));
            col("FormPgto")->SetAsString(nfsetexto::Texto(fatura.get(), "DESCRICAO"));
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
        const qint64 valor = nfsetexto::Campo(q.get(), coluna)->AsCurrency();
        if (valor <= 0)
            continue;
        r->ColByName(QStringLiteral("TIPO"))->SetAsInteger(3);
        r->ColByName(QStringLiteral("Codigo"))->SetAsString(QString::fromLatin1(codigo));
        r->ColByName(QStringLiteral("Valor"))->SetAsInteger(nfsetexto::Centavos(valor));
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
    r->ColByName(QStringLiteral("TOTVLRSRV"))->SetAsInteger(nfsetexto::Centavos(TotalServicos));
    r->ColByName(QStringLiteral("TOTVLRDED"))->SetAsInteger(nfsetexto::Centavos(TotalRetencoes));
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
            const int pk = nfsetexto::Campo(q.get(), "PK_PEDIDONOTA")->AsInteger();
            if (TNotaEletronicaBarueriDAO::SqlNotaEnviada(pk).PrimeiroValor().isValid())
                continue;
            const auto codigos = TNotaEletronicaBarueriDAO::SqlCodigosServico(pk).CriaQuery();
            codigos->Open();
            if (codigos->RecordCount() > 1) {
                AdicionaResultado(pk, nfsetexto::Texto(q.get(), "NUMERO"), MsgDoisCodigos, nfsetexto::Texto(q.get(), "NOME"));
                recusadas << nfsetexto::Texto(q.get(), "NUMERO").trimmed();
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
        const QString rpsTexto = nfsetexto::Texto(lista, "RPS").trimmed();
        bool ok = false;
        const qint64 rps = rpsTexto.toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-O RPS \"%1\" do arquivo de retorno não é um número. Nada foi gravado.")
                               .arg(rpsTexto));
        const QVariant pk = TNotaEletronicaBarueriDAO::SqlPkNotaEletronica(rps, nfsetexto::Texto(lista, "Serie")).PrimeiroValor();
        if (!pk.isValid() || pk.isNull())
            continue;
        TNotaEletronica nota;
        if (!nota.LoadByPk(pk) || nota.IsEmpty())
            continue;
        nota.Edit();
        nota.SetFieldAsString(TNotaEletronica::numeronfe, nfsetexto::Texto(lista, "NFE"));
        nota.FieldOf(TNotaEletronica::dtemissaonfe)->SetAsDate(nfsetexto::Campo(lista, "EMISSAO")->AsDate());
        nota.FieldOf(TNotaEletronica::hremissaonfe)->SetAsTime(BrHora(nfsetexto::Texto(lista, "HORAEMI")));
        nota.SetFieldAsString(TNotaEletronica::codverificacao, nfsetexto::Texto(lista, "CODVERIF"));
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
