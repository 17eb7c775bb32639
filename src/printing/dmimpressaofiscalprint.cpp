#include "dmimpressaofiscalprint.h"

#include "impressaofiscalprinthandle.h"
#include "kovareports.h"
#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "ravereporthandle.h"
#include "relatorioprojeto.h"

namespace dmimpressaofiscalprint {

constexpr double kLargura = 190;  // A4 portrait inside 10 mm margins
constexpr Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignVCenter;

QFont Fonte(const QString& familia, double pontos, bool negrito = false, bool italico = false)
{
    QFont fonte(familia);
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    fonte.setItalic(italico);
    return fonte;
}

QFont Verdana(bool negrito = false)
{
    return Fonte(QStringLiteral("Verdana"), 8, negrito);
}

// A caption and the field after it, on one line.
void Par(TRelatorioBanda* banda, const QString& nome, double x, double y, double larguraRotulo, double larguraValor,
         const QString& rotulo, const QString& campo)
{
    banda->Texto(QStringLiteral("Rot") + nome, QRectF(x, y, larguraRotulo, 4), rotulo)->Fonte = Verdana(true);
    banda->Dado(nome, QRectF(x + larguraRotulo, y, larguraValor, 4), campo)->Fonte = Verdana();
}

void CabecalhoPagina(TRelatorioPagina* pagina)
{
    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 27);
    cab->Linha(QStringLiteral("LinhaTopo"), QRectF(0, 0, kLargura, 0));
    cab->Texto(QStringLiteral("NomeRelatorio"), QRectF(0, 2, kLargura, 8), QStringLiteral("Nome do Relatóri"), kCentro)
        ->Fonte = Fonte(QStringLiteral("Arial"), 14, true, true);
    cab->Adiciona(TRelatorioControleTipo::Caixa, QStringLiteral("CaixaRps"), QRectF(140, 11, 50, 14));
    cab->Texto(QStringLiteral("RotuloRps"), QRectF(140, 11.5, 50, 3), QStringLiteral("RPS:"), kCentro)->Fonte =
        Verdana(true);
    cab->Dado(QStringLiteral("numero"), QRectF(140, 14.5, 50, 3), QStringLiteral("numero"), kCentro)->Fonte = Verdana();
    cab->Texto(QStringLiteral("RotuloEmissao"), QRectF(140, 18, 50, 3), QStringLiteral("Data de Emissão:"), kCentro)
        ->Fonte = Verdana(true);
    cab->Dado(QStringLiteral("data_emissao"), QRectF(140, 21, 50, 3), QStringLiteral("data_emissao"), kCentro)->Fonte =
        Verdana();
    cab->Dado(QStringLiteral("NOME_EMPRESA"), QRectF(0, 15, 135, 5), QStringLiteral("Nome_Empresa"))->Fonte = Verdana();
    cab->Linha(QStringLiteral("LinhaBase"), QRectF(0, 26, kLargura, 0));
}

void CabecalhoGrupo(TRelatorioPagina* pagina)
{
    TRelatorioBanda* grupo = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("Band1"), 36,
                                                   QStringLiteral("nome_cliente"));
    grupo->RepeteNovaPagina = true;
    Par(grupo, QStringLiteral("CFOP_Descricao"), 0, 1, 38, 92, QStringLiteral("Natureza de Operação:"),
        QStringLiteral("CFOP_Descricao"));
    Par(grupo, QStringLiteral("Cod_Servico"), 132, 1, 24, 34, QStringLiteral("Cód. Serviço:"),
        QStringLiteral("cod_servico"));
    Par(grupo, QStringLiteral("nome_cliente"), 0, 6, 24, 106, QStringLiteral("Destinatário:"),
        QStringLiteral("nome_cliente"));
    Par(grupo, QStringLiteral("cnpj_cpf_cliente"), 132, 6, 12, 46, QStringLiteral("CNPJ:"),
        QStringLiteral("cnpj_cpf_cliente"));
    Par(grupo, QStringLiteral("endereco_final"), 0, 11, 18, 112, QStringLiteral("Endereço:"),
        QStringLiteral("endereco_final"));
    Par(grupo, QStringLiteral("comercial_bairro"), 132, 11, 14, 44, QStringLiteral("Bairro:"),
        QStringLiteral("comercial_bairro"));
    Par(grupo, QStringLiteral("comercial_cep"), 0, 16, 10, 24, QStringLiteral("CEP:"), QStringLiteral("comercial_cep"));
    Par(grupo, QStringLiteral("comercial_municipio"), 36, 16, 20, 52, QStringLiteral("Município:"),
        QStringLiteral("comercial_municipio"));
    Par(grupo, QStringLiteral("telefone"), 110, 16, 20, 36, QStringLiteral("FONE/FAX:"), QStringLiteral("telefone"));
    Par(grupo, QStringLiteral("comercial_uf"), 168, 16, 8, 14, QStringLiteral("UF:"), QStringLiteral("comercial_uf"));
    Par(grupo, QStringLiteral("rg_ie_cliente"), 0, 21, 22, 70, QStringLiteral("INSCR. Est.:"),
        QStringLiteral("rg_ie_cliente"));
    Par(grupo, QStringLiteral("inscr_municipal"), 96, 21, 24, 70, QStringLiteral("INSCR. Mun.:"),
        QStringLiteral("inscr_municipal"));
    grupo->Linha(QStringLiteral("Linha1"), QRectF(0, 27, kLargura, 0));
    grupo->Texto(QStringLiteral("RotServicos"), QRectF(0, 28.5, 100, 4), QStringLiteral("Prestação de Serviços"))
        ->Fonte = Verdana(true);
    grupo->Texto(QStringLiteral("RotQuant"), QRectF(120, 28.5, 20, 4), QStringLiteral("Quant."), kDireita)->Fonte =
        Verdana(true);
    grupo->Texto(QStringLiteral("RotUnit"), QRectF(142, 28.5, 22, 4), QStringLiteral("Vlr. Unit."), kDireita)->Fonte =
        Verdana(true);
    grupo->Texto(QStringLiteral("RotTot"), QRectF(166, 28.5, 24, 4), QStringLiteral("Vlr. Tot."), kDireita)->Fonte =
        Verdana(true);
    grupo->Linha(QStringLiteral("Linha2"), QRectF(0, 34, kLargura, 0));
}

void Detalhe(TRelatorioPagina* pagina)
{
    TRelatorioBanda* detalhe = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("DataBand1"), 5);
    TRelatorioControle* memo =
        detalhe->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("Memo1"), QRectF(0, 0.5, 116, 4));
    memo->CampoDado = QStringLiteral("descricao_reduzida");
    memo->Fonte = Verdana();
    detalhe->Dado(QStringLiteral("quantidade"), QRectF(120, 0.5, 20, 4), QStringLiteral("quantidade"), kDireita)
        ->Fonte = Verdana();
    detalhe->Dado(QStringLiteral("valor_unitario"), QRectF(142, 0.5, 22, 4), QStringLiteral("valor_unitario"), kDireita)
        ->Fonte = Verdana();
    detalhe->Dado(QStringLiteral("valor_total_bruto"), QRectF(166, 0.5, 24, 4), QStringLiteral("valor_total_bruto"),
                  kDireita)
        ->Fonte = Verdana();
}

void RodapeGrupo(TRelatorioPagina* pagina)
{
    const QString cliente = QStringLiteral("nome_cliente");
    TRelatorioBanda* totais = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("Band2"), 25, cliente);
    totais->Linha(QStringLiteral("Linha3"), QRectF(0, 0.5, kLargura, 0));
    const struct {
        const char* nome;
        const char* rotulo;
        const char* campo;
        bool negrito;
    } linhas[] = {
        {"SomaServicos", "Total Serviços:", "valor_total_bruto", false},
        {"aliquota_iss", "Alíquota:", "aliquota_iss", false},
        {"valor_iss", "ISS:", "valor_iss", false},
        {"total_geral", "Total da Nota:", "total_geral", true},
    };
    double y = 1.5;
    for (const auto& linha : linhas) {
        const QString nome = QString::fromLatin1(linha.nome);
        totais->Texto(QStringLiteral("Rot") + nome, QRectF(110, y, 54, 4), QString::fromUtf8(linha.rotulo), kDireita)
            ->Fonte = Verdana(true);
        TRelatorioControle* valor =
            totais->Dado(nome, QRectF(166, y, 24, 4), QString::fromLatin1(linha.campo), kDireita);
        valor->Fonte = Verdana(linha.negrito);
        if (nome == QLatin1String("SomaServicos")) {
            valor->Soma = TRelatorioSoma::Grupo;
            valor->Formato = QStringLiteral("###,##0.000");
        }
        y += 4.5;
    }
    totais->Texto(QStringLiteral("RotObs"), QRectF(0, 20.5, 12, 4), QStringLiteral("OBS:"))->Fonte = Verdana(true);
    TRelatorioControle* observacao =
        totais->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("Memo2"), QRectF(12, 20.5, 178, 4));
    observacao->CampoDado = QStringLiteral("observacao");
    observacao->Fonte = Verdana();

    TRelatorioBanda* nfe = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("Band2NFe"), 19, cliente);
    nfe->Linha(QStringLiteral("Linha4"), QRectF(0, 1, kLargura, 0));
    nfe->Texto(QStringLiteral("TituloNFe"), QRectF(0, 2, kLargura, 4), QStringLiteral("Informações da Nota Fiscal Eletrônica"),
               kCentro)
        ->Fonte = Verdana(true);
    const struct {
        const char* rotulo;
        const char* campo;
    } colunas[] = {{"Número", "numeronfe"}, {"Emissão", "dtemissaonfe"}, {"Código de Verificação", "codverificacao"}};
    const double largura = kLargura / 3;
    for (int i = 0; i < 3; ++i) {
        const double x = i * largura;
        const QString campo = QString::fromLatin1(colunas[i].campo);
        nfe->Adiciona(TRelatorioControleTipo::Caixa, QStringLiteral("Caixa") + campo, QRectF(x, 7, largura, 11));
        nfe->Texto(QStringLiteral("Rot") + campo, QRectF(x, 8, largura, 4), QString::fromUtf8(colunas[i].rotulo), kCentro)
            ->Fonte = Verdana(true);
        nfe->Dado(campo, QRectF(x, 13, largura, 4), campo, kCentro)->Fonte = Verdana();
    }
}

void RodapePagina(TRelatorioPagina* pagina)
{
    TRelatorioBanda* rodape = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapePagina, QStringLiteral("Band3"), 15);
    for (int i = 0; i < 3; ++i)
        rodape->Texto(QStringLiteral("Text%1").arg(21 + i), QRectF(0, i * 3, kLargura, 3), QString(), kCentro)->Visivel =
            false;
    rodape->Linha(QStringLiteral("Linha5"), QRectF(0, 9.5, kLargura, 0));
    rodape->Texto(QStringLiteral("NomeSistema"), QRectF(0, 10.5, kLargura, 4), QStringLiteral("Kova ERP"), kCentro)
        ->Fonte = Fonte(QStringLiteral("Arial"), 10, false, true);
}

// One A4 portrait page over the data view "dv", grouped by client.
void DefineRelatorio(TRelatorioProjeto* projeto)
{
    TRelatorio* relatorio = projeto->AdicionaRelatorio(QStringLiteral("RPS"));
    relatorio->Titulo = QStringLiteral("R. P. S.");
    relatorio->Visao().Nome = QStringLiteral("dv");
    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("Page1"));
    CabecalhoPagina(pagina);
    CabecalhoGrupo(pagina);
    Detalhe(pagina);
    RodapeGrupo(pagina);
    RodapePagina(pagina);
}

// The NFS-e on one A4 page: the city's coat of arms and title, the note's
// number, date and code, provider, taker, service and values.
void DefineRelatorioNFSe(TRelatorioProjeto* projeto)
{
    TRelatorio* relatorio = projeto->AdicionaRelatorio(QStringLiteral("NFSe"));
    relatorio->Titulo = QStringLiteral("NFS-e");
    relatorio->Visao().Nome = QStringLiteral("dvNFSe");
    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("Page1"));

    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Nota"), 40);
    cab->Adiciona(TRelatorioControleTipo::Caixa, QStringLiteral("CaixaCab"), QRectF(0, 0, kLargura, 32));
    cab->Adiciona(TRelatorioControleTipo::Figura, QStringLiteral("BrasaoMunicipio"), QRectF(2, 2, 26, 26))->Visivel =
        false;
    cab->Texto(QStringLiteral("Titulo"), QRectF(30, 2, 100, 6), QString(), kCentro)->Fonte =
        Fonte(QStringLiteral("Arial"), 11, true);
    cab->Texto(QStringLiteral("SecretariaResponsavel"), QRectF(30, 8, 100, 5), QString(), kCentro)->Fonte = Verdana();
    cab->Texto(QStringLiteral("SubtituloNFSe"), QRectF(30, 14, 100, 5), QString(), kCentro)->Fonte = Verdana(true);
    cab->Texto(QStringLiteral("SubtituloRPS"), QRectF(30, 20, 100, 5), QString(), kCentro)->Fonte = Verdana();
    const struct {
        const char* rotulo;
        const char* campo;
    } chave[] = {{"Número da Nota", "numero"}, {"Data e Hora de Emissão", "data_emissao"},
                 {"Código de Verificação", "codigo_verificacao"}};
    for (int i = 0; i < 3; ++i) {
        const QString campo = QString::fromLatin1(chave[i].campo);
        const double y = 1 + i * 10;
        cab->Texto(QStringLiteral("Rot") + campo, QRectF(134, y, 54, 4), QString::fromUtf8(chave[i].rotulo), kCentro)
            ->Fonte = Verdana(true);
        cab->Dado(campo, QRectF(134, y + 4, 54, 4), campo, kCentro)->Fonte = Verdana();
    }
    cab->Adiciona(TRelatorioControleTipo::Figura, QStringLiteral("LogotipoEmitente"), QRectF(2, 33, 30, 6))->Visivel =
        false;

    // Provider and taker, each in a box under its title.
    const auto parte = [&](const QString& nome, const QString& titulo, const QString& prefixo) {
        TRelatorioBanda* b = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, nome, 30);
        b->Adiciona(TRelatorioControleTipo::Caixa, QStringLiteral("Caixa") + nome, QRectF(0, 0, kLargura, 28));
        b->Texto(QStringLiteral("Tit") + nome, QRectF(0, 1, kLargura, 4), titulo, kCentro)->Fonte = Verdana(true);
        Par(b, prefixo + QStringLiteral("nome"), 2, 6, 36, 150, QStringLiteral("Nome/Razão Social:"),
            prefixo + QStringLiteral("nome"));
        Par(b, prefixo + QStringLiteral("cpfcnpj"), 2, 11, 20, 60, QStringLiteral("CPF/CNPJ:"),
            prefixo + QStringLiteral("cpfcnpj"));
        Par(b, prefixo + QStringLiteral("im"), 96, 11, 34, 58, QStringLiteral("Inscrição Municipal:"),
            prefixo + QStringLiteral("im"));
        Par(b, prefixo + QStringLiteral("endereco"), 2, 16, 20, 166, QStringLiteral("Endereço:"),
            prefixo + QStringLiteral("endereco"));
        Par(b, prefixo + QStringLiteral("cep"), 2, 21, 12, 40, QStringLiteral("CEP:"), prefixo + QStringLiteral("cep"));
        Par(b, prefixo + QStringLiteral("email"), 60, 21, 14, 114, QStringLiteral("E-mail:"),
            prefixo + QStringLiteral("email"));
    };
    parte(QStringLiteral("Prestador"), QStringLiteral("PRESTADOR DE SERVIÇOS"), QStringLiteral("prestador_"));
    parte(QStringLiteral("Tomador"), QStringLiteral("TOMADOR DE SERVIÇOS"), QStringLiteral("tomador_"));

    TRelatorioBanda* servico = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Servico"), 12);
    servico->Texto(QStringLiteral("TitServico"), QRectF(0, 1, kLargura, 4), QStringLiteral("DISCRIMINAÇÃO DOS SERVIÇOS"),
                   kCentro)
        ->Fonte = Verdana(true);
    TRelatorioControle* discriminacao =
        servico->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("discriminacao"), QRectF(2, 6, 186, 4));
    discriminacao->CampoDado = QStringLiteral("discriminacao");
    discriminacao->Fonte = Verdana();

    TRelatorioBanda* valores = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Valores"), 24);
    valores->Linha(QStringLiteral("LinhaValores"), QRectF(0, 1, kLargura, 0));
    valores->Texto(QStringLiteral("TitValores"), QRectF(0, 2, kLargura, 4), QStringLiteral("VALOR TOTAL DA NOTA = R$"),
                   kCentro)
        ->Fonte = Verdana(true);
    valores->Dado(QStringLiteral("ValorTotal"), QRectF(120, 2, 68, 4), QStringLiteral("valor_servicos"), kDireita)
        ->Fonte = Verdana(true);
    const struct {
        const char* rotulo;
        const char* campo;
    } campos[] = {{"Valor dos Serviços (R$)", "valor_servicos"}, {"Deduções (R$)", "valor_deducoes"},
                  {"Base de Cálculo (R$)", "base_calculo"},     {"Alíquota (%)", "aliquota"},
                  {"Valor do ISS (R$)", "valor_iss"},           {"ISS Retido", "iss_retido"},
                  {"Valor Líquido (R$)", "valor_liquido"}};
    const double largura = kLargura / 7;
    for (int i = 0; i < 7; ++i) {
        const double x = i * largura;
        const QString campo = QString::fromLatin1(campos[i].campo);
        valores->Adiciona(TRelatorioControleTipo::Caixa, QStringLiteral("Caixa") + campo, QRectF(x, 8, largura, 12));
        valores->Texto(QStringLiteral("Rot") + campo, QRectF(x, 9, largura, 4), QString::fromUtf8(campos[i].rotulo),
                       kCentro)
            ->Fonte = Fonte(QStringLiteral("Verdana"), 6, true);
        valores->Dado(campo, QRectF(x, 14, largura, 4), campo, kCentro)->Fonte = Verdana();
    }
}

} // namespace dmimpressaofiscalprint

TDMImpressaoFiscalPrint::TDMImpressaoFiscalPrint()
    : m_rvp(std::make_unique<TRelatorioProjeto>()), m_handle(std::make_unique<TImpressaoFiscalPrintHandle>())
{
    dmimpressaofiscalprint::DefineRelatorio(m_rvp.get());
    dmimpressaofiscalprint::DefineRelatorioNFSe(m_rvp.get());
}

TDMImpressaoFiscalPrint::~TDMImpressaoFiscalPrint() = default;

void TDMImpressaoFiscalPrint::CarregaDados(TKxClientDataSet* dataSet, const QString& nome)
{
    m_handle->CarregaDados(dataSet, nome);
}

bool TDMImpressaoFiscalPrint::Conecta()
{
    if (!TRaveReportHandle::ConnectDataSet(m_handle->Tabela(), &m_rvp->Relatorio(1)->Visao()))
        return false;
    m_handle->PreparaRelatorio(m_rvp.get());
    return true;
}

bool TDMImpressaoFiscalPrint::Imprime()
{
    if (!Conecta())
        return false;
    m_rvp->Relatorio(1)->Imprime();
    return true;
}

bool TDMImpressaoFiscalPrint::GeraPDF(const QString& fileName)
{
    if (!Conecta())
        return false;
    m_rvp->Relatorio(1)->GeraPDF(fileName);
    return true;
}

std::function<void(TDMImpressaoFiscalPrint&, const QVariant&)> TDMImpressaoFiscalPrint::CarregaNota;

bool TDMImpressaoFiscalPrint::Gera(TRelatorioDocumento* documento)
{
    if (!Conecta())
        return false;
    *documento = m_rvp->Relatorio(1)->Gera();
    return true;
}

const QStringList& TDMImpressaoFiscalPrint::CamposNFSe()
{
    static const QStringList campos{
        QStringLiteral("numero"),           QStringLiteral("codigo_verificacao"), QStringLiteral("data_emissao"),
        QStringLiteral("prestador_nome"),   QStringLiteral("prestador_cpfcnpj"),  QStringLiteral("prestador_im"),
        QStringLiteral("prestador_endereco"), QStringLiteral("prestador_cep"),    QStringLiteral("prestador_email"),
        QStringLiteral("tomador_nome"),     QStringLiteral("tomador_cpfcnpj"),    QStringLiteral("tomador_im"),
        QStringLiteral("tomador_endereco"), QStringLiteral("tomador_cep"),        QStringLiteral("tomador_email"),
        QStringLiteral("discriminacao"),    QStringLiteral("valor_servicos"),     QStringLiteral("valor_deducoes"),
        QStringLiteral("base_calculo"),     QStringLiteral("aliquota"),           QStringLiteral("valor_iss"),
        QStringLiteral("iss_retido"),       QStringLiteral("valor_liquido")};
    return campos;
}

void TDMImpressaoFiscalPrint::CarregaNFSe(const QHash<QString, QString>& valores)
{
    auto dados = std::make_unique<TKxClientDataSet>();
    dados->Name = QStringLiteral("NFSe");
    for (const QString& nome : CamposNFSe()) {
        TKxFieldDef def;
        def.Name = nome;
        def.DataType = ftMemo;
        dados->FieldDefs().append(def);
    }
    dados->CreateDataSet();
    dados->Append();
    for (const QString& nome : CamposNFSe())
        dados->FieldByName(nome)->SetAsString(valores.value(nome));
    dados->Post();
    m_rvp->Relatorio(2)->Visao().Dados = dados.get();
    m_nfse = std::move(dados);
}

void TDMImpressaoFiscalPrint::ConfiguraNFSe(const QString& nome, const QString& valor)
{
    TRelatorioControle* controle = TRaveReportHandle::FindControl(m_rvp.get(), 2, QStringLiteral("Page1"), nome);
    if (!controle)
        return;
    if (controle->Tipo() == TRelatorioControleTipo::Figura) {
        // A picture that cannot be read leaves its place empty: the note
        // still prints.
        QImage figura;
        controle->Visivel = !valor.isEmpty() && figura.load(valor);
        controle->Figura = controle->Visivel ? figura : QImage();
    } else if (controle->Tipo() == TRelatorioControleTipo::Texto) {
        controle->Texto = valor;
    }
}

TRelatorioDocumento TDMImpressaoFiscalPrint::GeraNFSe()
{
    if (!m_nfse)
        throw EKxError(QStringLiteral("Xml não possui valor"));
    return m_rvp->Relatorio(2)->Gera();
}

void TDMImpressaoFiscalPrint::VisualizaNFSe()
{
    const TRelatorioDocumento documento = GeraNFSe();
    if (!TKovaReports::PreviewHook)
        throw EKxError(QStringLiteral("-A visualização de relatórios não está disponível."));
    TKovaReports::PreviewHook(documento, m_rvp->Relatorio(2)->Titulo);
}

void TDMImpressaoFiscalPrint::ImprimeNFSe()
{
    if (!m_nfse)
        throw EKxError(QStringLiteral("Xml não possui valor"));
    m_rvp->Relatorio(2)->Imprime();
}

void TDMImpressaoFiscalPrint::GeraPDFNFSe(const QString& fileName)
{
    GeraNFSe().GeraPDF(fileName);
}
