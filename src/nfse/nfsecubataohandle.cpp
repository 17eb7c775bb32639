#include "nfsecubataohandle.h"

#include "nfsecubataodao.h"
#include "nfsetexto.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxrounding.h"
#include "kxtextutils.h"
#include "runtimesession.h"
#include "session.h"

#include <QFileInfo>

#include <initializer_list>

namespace {

qint64 CbMoeda(const TKxDataSet* ds, const char* nome)
{
    return nfsetexto::Campo(ds, nome)->AsCurrency();
}

// a / b rounded half away from zero (b > 0).
qint64 CbDivide(qint64 a, qint64 b)
{
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

QString CbDataDigitos(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("ddMMyyyy")) : QStringLiteral("00000000");
}

TEmpresa* CbEmpresa()
{
    return RunTimeSession()->GetSession()->GetEmpresa();
}

int CbCodigoAtividade()
{
    const QString texto = CbEmpresa()->GetFieldAsString(TEmpresa::CodigoAtividadePrefeitura).trimmed();
    bool ok = false;
    const int codigo = texto.toInt(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("-O código de atividade na prefeitura da empresa (\"%1\") não é um número. "
                                      "Nenhum arquivo foi gerado.")
                           .arg(texto));
    return codigo;
}

} // namespace

TNFSeCubataoHandle::TNFSeCubataoHandle() = default;
TNFSeCubataoHandle::~TNFSeCubataoHandle() = default;

void TNFSeCubataoHandle::Adiciona(const QString& linha) const
{
    if (Memo)
        Memo(linha);
}

void TNFSeCubataoHandle::ListaNotas()
{
    m_notas = TNFSeCubataoDAO::SqlNotas(Serie, DataInicial, DataFinal).CriaQuery();
    m_notas->Open();
}

void TNFSeCubataoHandle::DefineLayout()
{
    m_layout = std::make_unique<TKxFormatText>();
    TKxFormatText* l = m_layout.get();
    l->ExtArq = QStringLiteral("TXT");
    l->FormatoNomArq = QStringLiteral("TEXTO");
    l->FormatoData = QStringLiteral("YYYYMMDD");
    l->ZerosEsquerda = true;
    l->TamLinha = 18;
    using nfsetexto::AdicionaColunas;
    AdicionaColunas(l->AddRegistro(QStringLiteral("H")), {{"TpReg", "N", 1, 1},
                                                          {"TpIdent", "N", 2, 2},
                                                          {"Cnpj", "C", 3, 16},
                                                          {"CCM", "N", 17, 24},
                                                          {"Ver", "N", 25, 26},
                                                          {"Filler", "C", 27, 150}});
    AdicionaColunas(l->AddRegistro(QStringLiteral("N")), {{"TpReg", "N", 1, 1},        {"Seq", "N", 2, 9},
                                                          {"NF", "N", 10, 17},         {"Situacao", "N", 18, 18},
                                                          {"DtEmiss", "N", 19, 26},    {"CodAtv", "N", 27, 32},
                                                          {"CfOp", "N", 33, 35},       {"Serie", "N", 36, 37},
                                                          {"Cnpj", "N", 38, 51},       {"Nome", "C", 52, 151},
                                                          {"Cep", "C", 152, 159},      {"Ender", "C", 160, 259},
                                                          {"Bairro", "C", 260, 309},   {"Cid", "C", 310, 369},
                                                          {"UF", "C", 370, 371},       {"EnderCob", "C", 372, 471},
                                                          {"Mail", "C", 472, 551},     {"EnviaMail", "C", 552, 552},
                                                          {"ImpRet", "C", 553, 553},   {"VlrServ", "N", 554, 567},
                                                          {"VlrDed", "N", 568, 581},   {"VlrImp", "N", 582, 595},
                                                          {"Aliq", "N", 596, 600},     {"VlrTot", "N", 601, 614},
                                                          {"VlrCofins", "N", 615, 628}, {"VlrPis", "N", 629, 642},
                                                          {"VlrIR", "N", 643, 656},    {"VlrINSS", "N", 657, 670},
                                                          {"VlrCsll", "N", 671, 684},  {"Rps", "N", 685, 692},
                                                          {"Mod", "C", 693, 693},      {"Obs", "C", 694, 948},
                                                          {"DtEmisRps", "N", 949, 956}, {"TpTomador", "C", 957, 957},
                                                          {"IE", "C", 958, 977},       {"Filler", "C", 978, 1100}});
    AdicionaColunas(l->AddRegistro(QStringLiteral("I")), {{"TpReg", "C", 1, 1},
                                                          {"SeqNF", "N", 2, 9},
                                                          {"SeqItem", "N", 10, 17},
                                                          {"Qtd", "N", 18, 31},
                                                          {"Un", "C", 32, 33},
                                                          {"VlrUnit", "N", 34, 47},
                                                          {"VlrTot", "N", 48, 61},
                                                          {"Descricao", "C", 62, 317},
                                                          {"Filler", "C", 318, 500}});
    AdicionaColunas(l->AddRegistro(QStringLiteral("F")), {{"TpReg", "C", 1, 1},
                                                          {"SeqNf", "N", 2, 9},
                                                          {"NumParc", "N", 10, 11},
                                                          {"DtVencto", "N", 12, 19},
                                                          {"Vlr", "N", 20, 33}});
    AdicionaColunas(l->AddRegistro(QStringLiteral("T")), {{"TpReg", "C", 1, 1},
                                                          {"QtdNFs", "N", 2, 5},
                                                          {"VlrNFs", "N", 6, 19},
                                                          {"TotDed", "N", 20, 33},
                                                          {"TotImp", "N", 34, 47},
                                                          {"Filler", "C", 48, 100}});
}

void TNFSeCubataoHandle::ConfereNotas()
{
    QStringList recusas;
    if (!m_notas)
        return;
    for (m_notas->First(); !m_notas->Eof(); m_notas->Next()) {
        const int pk = nfsetexto::Campo(m_notas.get(), "PK_PEDIDONOTA")->AsInteger();
        if (!Selecionadas.contains(pk))
            continue;
        const QString numero = nfsetexto::Texto(m_notas.get(), "NUMERO").trimmed();
        if (CbMoeda(m_notas.get(), "TOTALGERAL") == 0) {
            recusas << QStringLiteral("-A RPS %1 tem valor total zero.").arg(numero);
            continue;
        }
        const auto itens = TNFSeCubataoDAO::SqlItens(pk).CriaQuery();
        itens->Open();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            if (CbMoeda(itens.get(), "QUANTIDADE") == 0) {
                recusas << QStringLiteral("-A RPS %1 tem o item %2 com quantidade zero.")
                               .arg(numero, nfsetexto::Texto(itens.get(), "NUMEROITEM"));
                break;
            }
        }
    }
    if (!recusas.isEmpty()) {
        for (const QString& r : recusas)
            Adiciona(r);
        Adiciona(QStringLiteral("Nenhum arquivo foi gerado."));
        throw EKxError(recusas.join(QLatin1Char('\n')) + QStringLiteral("\nNenhum arquivo foi gerado."));
    }
    if (!Selecionadas.isEmpty())
        CbCodigoAtividade();
}

void TNFSeCubataoHandle::GerarArquivo()
{
    ConfereNotas();
    DefineLayout();
    const QFileInfo destino(NomeArquivo.trimmed().isEmpty()
                                ? m_layout->FormatoNomArq + QLatin1Char('.') + m_layout->ExtArq
                                : NomeArquivo);
    m_layout->Diretorio = destino.absolutePath() + QLatin1Char('/');
    m_layout->NomeArquivo = destino.fileName();
    m_layout->CriaArquivo();
    try {
        GeraCabecalho();
        GeraNotas();
        GeraRodape();
    } catch (...) {
        m_layout->DescartaArquivo();
        throw;
    }
    m_layout->FechaArquivo();
}

void TNFSeCubataoHandle::GeraCabecalho()
{
    Adiciona(QStringLiteral("Iniciando geração do arquivo..."));
    Adiciona(QStringLiteral("Gerando Cabeçalho do arquivo..."));
    QtdNotas = 0;
    TKxColFormatList* r = m_layout->Registro(QStringLiteral("H"));
    r->ColByName(QStringLiteral("TpReg"))->SetAsInteger(0);
    r->ColByName(QStringLiteral("TpIdent"))->SetAsInteger(1);
    // The CNPJ as its digits: a dotted one would not fit its 14 positions.
    r->ColByName(QStringLiteral("Cnpj"))->SetAsString(OnlyDigits(CbEmpresa()->GetFieldAsString(TEmpresa::CNPJ)));
    r->ColByName(QStringLiteral("CCM"))
        ->SetAsInteger(nfsetexto::Digitos(nfsetexto::InscricaoMunicipal(CbEmpresa()->GetFieldAsString(TEmpresa::ccm))));
    r->ColByName(QStringLiteral("Ver"))->SetAsInteger(2);
    r->ColByName(QStringLiteral("Filler"))->SetAsString(QString());
    m_layout->GravaRegistro(QStringLiteral("H"));
}

void TNFSeCubataoHandle::CalculaTributosAproximados(int pedidoNota)
{
    TributosAproximados = 0;
    const auto itens = TNFSeCubataoDAO::SqlItens(pedidoNota).CriaQuery();
    itens->Open();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const double valor = double(CbMoeda(itens.get(), "TOTALLIQUIDO")) / 10000.0 *
                             (double(CbMoeda(itens.get(), "ALIQTRIBUTOS")) / 10000.0) / 100.0;
        TributosAproximados += qRound64(RoundByMask(QStringLiteral("0,.00"), valor) * 10000.0);
    }
}

void TNFSeCubataoHandle::GeraNotas()
{
    Adiciona(QStringLiteral("Gerando Registo de Notas ..."));
    int seq = 0;
    TotalNotas = 0;
    TotalImposto = 0;
    if (!m_notas)
        return;
    const int codigoAtividade = Selecionadas.isEmpty() ? 0 : CbCodigoAtividade();
    TKxColFormatList* r = m_layout->Registro(QStringLiteral("N"));
    const auto col = [r](const char* nome) { return r->ColByName(QString::fromLatin1(nome)); };
    TKxDataSet* n = m_notas.get();
    for (n->First(); !n->Eof(); n->Next()) {
        const int pk = nfsetexto::Campo(n, "PK_PEDIDONOTA")->AsInteger();
        if (Selecionadas.contains(pk)) {
            const QString numero = nfsetexto::Texto(n, "NUMERO");
            const auto impostos = TNFSeCubataoDAO::SqlImpostosTitulos(pk).CriaQuery();
            impostos->Open();
            const auto imposto = [&impostos](const QString& descricao) -> qint64 {
                for (impostos->First(); !impostos->Eof(); impostos->Next()) {
                    if (nfsetexto::Texto(impostos.get(), "DESCRICAO").trimmed().compare(descricao, Qt::CaseInsensitive) == 0)
                        return CbMoeda(impostos.get(), "VLR");
                }
                return 0;
            };
            ++seq;
            Adiciona(QStringLiteral("Processando a RPS: ") + numero);
            const qint64 total = CbMoeda(n, "TOTALGERAL");
            const qint64 retido = CbMoeda(n, "VLRISSRETIDO");
            const qint64 iss = retido > 0 ? retido : CbMoeda(n, "VLRISS");
            const QDate emissao = nfsetexto::Campo(n, "DATAEMISSAO")->AsDate();
            const QString recibo = nfsetexto::Texto(n, "NUMERORECIBO").trimmed();

            for (int i = 0; i < r->Count(); ++i)
                r->GetCol(i)->SetValue(QVariant());
            col("TpReg")->SetAsInteger(1);
            col("Seq")->SetAsInteger(seq);
            col("NF")->SetAsInteger(0);
            col("Situacao")->SetAsInteger(1);
            col("DtEmiss")->SetAsInteger(CbDataDigitos(emissao).toLongLong());
            col("CodAtv")->SetAsInteger(codigoAtividade);
            col("CfOp")->SetAsInteger(retido > 0 ? 512 : 511);
            col("Serie")->SetAsInteger(nfsetexto::Digitos(nfsetexto::Texto(n, "SERIE")));
            col("Cnpj")->SetAsInteger(nfsetexto::Digitos(nfsetexto::Texto(n, "CPF")));
            col("Nome")->SetAsString(nfsetexto::Texto(n, "NOME"));
            col("Cep")->SetAsString(OnlyDigits(nfsetexto::Texto(n, "CEP")));
            col("Ender")->SetAsString(nfsetexto::Texto(n, "ENDER"));
            col("Bairro")->SetAsString(nfsetexto::Texto(n, "BAIRRO"));
            col("Cid")->SetAsString(nfsetexto::Texto(n, "MUNICIPIO"));
            col("UF")->SetAsString(nfsetexto::Texto(n, "FK_UF"));
            col("EnderCob")->SetAsString(nfsetexto::Texto(n, "ENDER"));
            col("Mail")->SetAsString(nfsetexto::Texto(n, "EMAIL"));
            col("EnviaMail")->SetAsString(QStringLiteral("S"));
            col("ImpRet")->SetAsString(retido > 0 ? QStringLiteral("S") : QStringLiteral("N"));
            col("VlrServ")->SetAsInteger(nfsetexto::Centavos(total));
            col("VlrDed")->SetAsInteger(0);
            col("VlrImp")->SetAsInteger(nfsetexto::Centavos(iss));
            col("Aliq")->SetAsInteger(CbDivide(iss * 10000, total));
            col("VlrTot")->SetAsInteger(nfsetexto::Centavos(total));
            col("VlrCofins")->SetAsInteger(nfsetexto::Centavos(imposto(QStringLiteral("COFINS"))));
            col("VlrPis")->SetAsInteger(nfsetexto::Centavos(imposto(QStringLiteral("PIS"))));
            col("VlrIR")->SetAsInteger(nfsetexto::Centavos(TNFSeCubataoDAO::GetIRAcumulado(pk)));
            col("VlrINSS")->SetAsInteger(nfsetexto::Centavos(CbMoeda(n, "VLRINSS")));
            col("VlrCsll")->SetAsInteger(nfsetexto::Centavos(imposto(QStringLiteral("CSLL"))));
            col("Rps")->SetAsInteger(nfsetexto::Digitos(recibo.isEmpty() ? numero : recibo));
            col("Mod")->SetAsString(QStringLiteral("F"));
            CalculaTributosAproximados(pk);
            const double tributos = double(TributosAproximados) / 10000.0;
            const double percentual = tributos / (double(total) / 10000.0) * 100.0;
            col("Obs")->SetAsString(QStringLiteral(" Valor Aproximado de Tributos ") +
                                    FormatByMask(QStringLiteral("0,.00"), tributos) + QStringLiteral("Reais, (") +
                                    FormatByMask(QStringLiteral("0,.00"), percentual) + QStringLiteral(" porcento.)"));
            col("DtEmisRps")->SetAsInteger(CbDataDigitos(emissao).toLongLong());
            col("TpTomador")->SetAsString(nfsetexto::Texto(n, "TIPOPESSOA"));
            col("IE")->SetAsString(nfsetexto::Texto(n, "RG"));
            m_layout->GravaRegistro(QStringLiteral("N"));

            GeraItens(pk, seq, nfsetexto::Texto(n, "RECEBERESUMO"));
            GeraFinanceiro(pk, seq);
            TotalNotas += total;
            TotalImposto += iss;
        }
        QtdNotas = seq;
    }
}

void TNFSeCubataoHandle::GeraItens(int pedidoNota, int seq, const QString& recebeResumo)
{
    const bool resumo = recebeResumo.trimmed() != QStringLiteral("0");
    const auto itens =
        (resumo ? TNFSeCubataoDAO::SqlItensResumo(pedidoNota) : TNFSeCubataoDAO::SqlItens(pedidoNota)).CriaQuery();
    itens->Open();
    TKxColFormatList* r = m_layout->Registro(QStringLiteral("I"));
    const auto col = [r](const char* nome) { return r->ColByName(QString::fromLatin1(nome)); };
    const QString numero = nfsetexto::Texto(m_notas.get(), "NUMERO");
    int linha = 0;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        Adiciona(QStringLiteral("Processando Itens da RPS: ") + numero);
        ++linha;
        const qint64 quantidade = CbMoeda(itens.get(), "QUANTIDADE");
        const qint64 liquido = CbMoeda(itens.get(), "TOTALLIQUIDO");
        col("TpReg")->SetAsString(QStringLiteral("2"));
        col("SeqNF")->SetAsInteger(seq);
        col("SeqItem")->SetAsInteger(resumo ? linha : nfsetexto::Campo(itens.get(), "NUMEROITEM")->AsInteger());
        col("Qtd")->SetAsInteger(quantidade);
        col("Un")->SetAsString(nfsetexto::Texto(itens.get(), "FK_UNIDADEFISICA"));
        col("VlrUnit")->SetAsInteger(CbDivide(liquido * 10000, quantidade));
        col("VlrTot")->SetAsInteger(nfsetexto::Centavos(liquido));
        col("Descricao")->SetAsString(nfsetexto::Texto(itens.get(), "DESCRICAO"));
        col("Filler")->SetAsString(QString());
        m_layout->GravaRegistro(QStringLiteral("I"));
    }
}

void TNFSeCubataoHandle::GeraFinanceiro(int pedidoNota, int seq)
{
    const auto titulos = TNFSeCubataoDAO::SqlTitulos(pedidoNota).CriaQuery();
    titulos->Open();
    TKxColFormatList* r = m_layout->Registro(QStringLiteral("F"));
    const QString numero = nfsetexto::Texto(m_notas.get(), "NUMERO");
    for (titulos->First(); !titulos->Eof(); titulos->Next()) {
        Adiciona(QStringLiteral("Processando Financeiro da RPS: ") + numero);
        const QString documento = nfsetexto::Texto(titulos.get(), "NUMDOCTO");
        const qsizetype barra = documento.indexOf(QLatin1Char('/'));
        const QString parcela = barra >= 0 ? documento.mid(barra + 1) : documento;
        r->ColByName(QStringLiteral("TpReg"))->SetAsString(QStringLiteral("3"));
        r->ColByName(QStringLiteral("SeqNf"))->SetAsInteger(seq);
        // Only the last two digits fit the column.
        r->ColByName(QStringLiteral("NumParc"))->SetAsInteger(nfsetexto::Digitos(parcela) % 100);
        r->ColByName(QStringLiteral("DtVencto"))
            ->SetAsInteger(CbDataDigitos(nfsetexto::Campo(titulos.get(), "DTVENCIMENTO")->AsDate()).toLongLong());
        r->ColByName(QStringLiteral("Vlr"))->SetAsInteger(nfsetexto::Centavos(CbMoeda(titulos.get(), "VALORPARCELA")));
        m_layout->GravaRegistro(QStringLiteral("F"));
    }
}

void TNFSeCubataoHandle::GeraRodape()
{
    TKxColFormatList* r = m_layout->Registro(QStringLiteral("T"));
    r->ColByName(QStringLiteral("TpReg"))->SetAsString(QStringLiteral("9"));
    r->ColByName(QStringLiteral("QtdNFs"))->SetAsInteger(QtdNotas);
    r->ColByName(QStringLiteral("VlrNFs"))->SetAsInteger(nfsetexto::Centavos(TotalNotas));
    r->ColByName(QStringLiteral("TotDed"))->SetAsInteger(0);
    r->ColByName(QStringLiteral("TotImp"))->SetAsInteger(nfsetexto::Centavos(TotalImposto));
    r->ColByName(QStringLiteral("Filler"))->SetAsString(QString());
    m_layout->GravaRegistro(QStringLiteral("T"));
}
