#include "frmconfigadm.h"

#include "cofresegredos.h"
#include "cooperador.h"
#include "formlauncher.h"
#include "frmapplypatch.h"
#include "frmtabelaslog.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "lookupform.h"
#include "screenregistry.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace frmconfigadm {

enum TTipoOpcao { OpcaoMarca, OpcaoTexto };

// One option of the screen: page, group, column, caption and kind.
struct TOpcao {
    const char* Pagina;
    const char* Grupo;
    const char* Coluna;
    const char* Rotulo;
    TTipoOpcao Tipo;
};

// In the order of the screen.
const TOpcao Opcoes[] = {
    {"Compras", " Pedido de Compra ", "CENTROCUSTOITEMPEDIDOCOMPRA", "Informar Centro de Custo no Item do Pedido de compra", OpcaoMarca},
    {"Compras", " Pedido de Compra ", "MOSTRARHINTQTDESTQCOMPRA", "Mostrar Saldo/Ultima Compra do Item", OpcaoMarca},
    {"Compras", " Pedido de Compra ", "PEDIDOCOMPRACENTRALIZADO", "Pedido de Compra Centralizado", OpcaoMarca},
    {"Compras", " Pedido de Compra ", "OBRIGATORIOCENTROCUSTOCOMPRA", "Obrigatorio Centro Custo no Item do Pedido", OpcaoMarca},
    {"Compras", "Devolução/Retorno ", "RETDEVBAIXAFIN", "Baixa Títulos Financeiros da NF Original", OpcaoMarca},
    {"Compras", "Devolução/Retorno ", "RATEIORETDEVBAIXAFIN", "Rateio entre as Parcelas da Baixa Financeira", OpcaoMarca},
    {"Compras", "Atendimento", "ALTERARVALORUNIT", "Permitir alterar o Valor Unitário", OpcaoMarca},
    {"Compras", "Controle Lote", "GERARNUMLOTEINTERNO", "Controlar sequencia interna", OpcaoMarca},
    {"Vendas", " Tipo de Ordens de Serviços ", "TIPOOSENTRADASAIDATROCAEQUIP", "Entrada/Saída/Troca de Equipamento", OpcaoTexto},
    {"Vendas", " Tipo de Ordens de Serviços ", "TIPOOSMANUTEQUIP", "Manutenção de Equipamento", OpcaoTexto},
    {"Vendas", " Contrato Serviço ", "USARNOMEFATORPADRAO", "Usar nome do fator padrão", OpcaoMarca},
    {"Vendas", " Contrato Serviço ", "PERMITIRALTERARQTDEFATOR", "Permitir alterar a quantidade do fator", OpcaoMarca},
    {"Vendas", " Contrato Serviço ", "USARFILTRODESPGRPPRODPADRAO", "Filtrar despesas pelo grupo de produto padrão", OpcaoMarca},
    {"Vendas", " Contrato Serviço ", "NOMEFATORPADRAO", "Nome do fator padrão", OpcaoTexto},
    {"Vendas", " Contrato Serviço ", "QTDEFATORPADRAO", "Quantidade do fator padrão", OpcaoTexto},
    {"Vendas", " Contrato Serviço ", "DESPCODGRUPOPRODPADRAO", "Grupo de produto padrão das despesas", OpcaoTexto},
    {"Vendas", " Contrato Serviço ", "PORCENTAGEMMINIMADEVOLUCAO", "Porcentagem mínima de devolução", OpcaoTexto},
    {"Vendas", " Contrato Serviço ", "HABILITAQUESTCONTRATOSERVICO", "Habilitar questionário no contrato", OpcaoMarca},
    {"Vendas", " Contrato Serviço ", "HABILITAGRUPOIMPRESSAO", "Habilitar grupo de impressão", OpcaoMarca},
    {"Vendas", "Orçamento PDV", "PERMITIRQTDNEGORCPDV", "Permitir quantidade negativa", OpcaoMarca},
    {"Vendas", " Pedido de Venda ", "CENTROCUSTOITEMPEDIDOVENDA", "Informar Centro de Custo no Item do Pedido de venda", OpcaoMarca},
    {"Vendas", " Pedido de Venda ", "MSGAUTOMATICASEUNOSSOPEDIDO", "Mensagem automática de seu/nosso pedido", OpcaoMarca},
    {"Vendas", " Pedido de Venda ", "INFORMAROSNOITEM", "Informar numero da OS no Item", OpcaoMarca},
    {"Vendas", " Pedido de Venda ", "GERAMSGITEMOS", "Gera mensagem na Nota com numeros das OS's", OpcaoMarca},
    {"Vendas", " Pedido de Venda ", "ABATERLIMITECRED", "Abater do limite de crédito", OpcaoMarca},
    {"Vendas", " Pedido de Venda ", "CONDPAGTOPORCLIENTE", "Condição de pagamento por cliente", OpcaoMarca},
    {"Vendas", " Pedido de Venda ", "INFORMARAPROPRIACAOITEM", "Informar apropriação no item", OpcaoMarca},
    {"Vendas", " Equipamentos ", "EQUIPASSOCIAEQUIPAOSTECNICOS", "Associar equipamentos aos técnicos", OpcaoMarca},
    {"Vendas", " Equipamentos ", "EQUIPOPERARITENSMANPREV", "Operar itens de manutenção preventiva", OpcaoMarca},
    {"Vendas", " Impressão de Notas ", "CLASSIFICACOESPREIMPRESSASNOTA", "Classificações fiscais pré-impressas", OpcaoMarca},
    {"Vendas", " Pedido / Nota de Venda", "ALERTACOMISSAOPEDIDOVENDA", "Alertar comissão no pedido de venda", OpcaoMarca},
    {"Vendas", " Pedido / Nota de Venda", "RECALCULANOTAGRAVALOG", "Recálculo da nota grava log", OpcaoMarca},
    {"Vendas", " Pedido / Nota de Venda", "MOSTRARHINTQTDESTOQUE", "Mostrar saldo em estoque do item", OpcaoMarca},
    {"Vendas", " Pedido / Nota de Venda", "AUTOMATIZASELITENSCOMISSAO", "Automatizar a seleção de itens da comissão", OpcaoMarca},
    {"Vendas", " Pedido / Nota de Venda", "COMISSAOAUTOMATIZADAPEDIDONOTA", "Comissão automatizada no pedido/nota", OpcaoMarca},
    {"Vendas", " Pedido / Nota de Venda", "COMISSAOPORNOTAFISCAL", "Comissão por nota fiscal", OpcaoMarca},
    {"Vendas", " Pedido / Nota de Venda", "MOSTRAROBSERVACAOCLIENTE", "Mostrar a observação do cliente", OpcaoMarca},
    {"Estoque", " Guia de Remessa ", "USAGUIAREMESSA", "Usar guia de remessa", OpcaoMarca},
    {"Estoque", " Guia de Remessa ", "GUIAREM_OBSFIXA", "Observação fixa da guia", OpcaoTexto},
    {"Estoque", " Guia de Remessa ", "USARCLIFORFORAGUIA", "Usar cliente/fornecedor fora da guia", OpcaoMarca},
    {"Estoque", "Controle Interno", "CENTROCUSTOPRODUTO", "Centro de custo por produto", OpcaoMarca},
    {"Estoque", "Controle Interno", "USAPROTOCOLOCONTROLEINTERNO", "Usar protocolo no controle interno", OpcaoMarca},
    {"Estoque", "Controle Interno", "MOSTRASALDOITEMCI", "Mostrar saldo do item", OpcaoMarca},
    {"Estoque", "Controle Interno", "IMPLANTASALDO", "Implantação de saldo", OpcaoMarca},
    {"Estoque", "Controle Interno", "INVENTARIOROTATIVO", "Inventário rotativo", OpcaoMarca},
    {"Estoque", "Controle Interno", "NAOALTERARDATA", "Não alterar a data", OpcaoMarca},
    {"Estoque", "Controle Interno", "USARCUSTOCOMOPRECOUNITSAIDA", "Usar o custo como preço unitário de saída", OpcaoMarca},
    {"Estoque", " Recebimento Físico ", "RECFISTOLERANCIAPRAZOENTREGA", "Controlar tolerância", OpcaoMarca},
    {"Estoque", " Recebimento Físico ", "PERMITEALTERARQTDECONVERTIDA", "Permitir alterar a quantidade convertida", OpcaoMarca},
    {"Estoque", " Atendimento Pedido de Compra ", "PERMITERECEBSUPPROGRAMADO", "Permitir receber acima do programado", OpcaoMarca},
    {"Estoque", "Requisição de Material", "CENTRODECUSTOPORITEMRM", "Centro de custo por item", OpcaoMarca},
    {"Estoque", "Requisição de Material", "MOSTRASALDOITEMRM", "Mostrar saldo do item", OpcaoMarca},
    {"Estoque", "Requisição de Material", "UTILIZAPRIORIDADERM", "Utilizar prioridade", OpcaoMarca},
    {"Estoque", "Requisição de Material", "RESERVAAOLIBERARRM", "Reservar ao liberar", OpcaoMarca},
    {"Estoque", "Requisição de Material", "FORCARMOTIVODIVERGATEND", "Exigir motivo de divergência no atendimento", OpcaoMarca},
    {"Estoque", "Requisição de Material", "RMRESERVAISOLADA", "Reserva isolada", OpcaoMarca},
    {"Estoque", "Requisição de Material", "DESCRIFINALIDADERMMOVESTQ", "Finalidade na descrição do movimento", OpcaoMarca},
    {"Estoque", "Cadastro de Produto", "GERACODIGOAUTOMATICO", "Gera Código automaticamente", OpcaoMarca},
    {"Estoque", "Cadastro de Produto", "MASCARAPRODUTO", "Máscara do produto", OpcaoTexto},
    {"Estoque", "Cadastro de Produto", "USARCODIFICADOR", "Utilizar Codificador", OpcaoMarca},
    {"Estoque", "Número de Registro", "REGISTROPORGRUPO", "Registro por grupo", OpcaoMarca},
    {"Estoque", "Número de Registro", "REGISTROPOREMPRESA", "Registro por empresa", OpcaoMarca},
    {"Estoque", "Controle de Estoque", "UTILIZARPORLOCALESTOQUE", "Utilizar por local de estoque", OpcaoMarca},
    {"Estoque", "Controle de Lote ", "REGISTROPORLOTE", "Registro por lote", OpcaoMarca},
    {"Estoque", "Controle de Lote ", "LOTENOPEDVENDA", "Lote no pedido de venda", OpcaoMarca},
    {"Estoque", "Controle de Lote ", "CONTROLELOTENAOP", "Controle de lote na ordem de produção", OpcaoMarca},
    {"Estoque", "Controle de Lote ", "LOTENANF", "Lote na nota fiscal", OpcaoMarca},
    {"Estoque", "Controle de Lote ", "CRIALOTENATRANSFESTQ", "Criar lote na transferência de estoque", OpcaoMarca},
    {"Financeiro", " Geração de Títulos ", "GERTITULOSPERMITEALTERDADOS", "Permitir alterar os dados", OpcaoMarca},
    {"Financeiro", "Rateio Centro de Custo", "UTILIZARATEIOGERAL", "Utilizar rateio geral", OpcaoMarca},
    {"Financeiro", "", "MANTERANEXOBOLETO", "Manter o anexo do boleto", OpcaoMarca},
    {"Financeiro", "", "LIMITECREDITOCHQTERC", "Limite de crédito com cheques de terceiros", OpcaoMarca},
    {"Financeiro", "", "LIMITECREDITOPORMATRIZ", "Limite de crédito pela matriz", OpcaoMarca},
    {"Faturamento", " Pedido ", "PERMITIRPRODUTOSOMADORNOTA", "Permitir produto somador da nota", OpcaoMarca},
    {"Faturamento", " Pedido ", "PERMITIRFORMULAFISCALSERV", "Permitir fórmula fiscal de serviço", OpcaoMarca},
    {"Faturamento", " Pedido ", "PERMITIRFORMULAFISCFATU", "Permitir fórmula fiscal de faturamento", OpcaoMarca},
    {"Faturamento", " Pedido ", "PERMITIROPERACAONOTASERV", "Permitir operação de nota de serviço", OpcaoMarca},
    {"Faturamento", " Pedido ", "PERMITIROPERNOTAFATU", "Permitir operação de nota de faturamento", OpcaoMarca},
    {"Faturamento", " Pedido ", "PRODUTOSOMADORNOTA", "Produto somador da nota", OpcaoTexto},
    {"Faturamento", " Pedido ", "FORMULAFISCALSERVICO", "Fórmula fiscal de serviço", OpcaoTexto},
    {"Faturamento", " Pedido ", "FORMULAFISCALFATURAMENTO", "Fórmula fiscal de faturamento", OpcaoTexto},
    {"Faturamento", " Pedido ", "OPERACAONOTASERVICO", "Operação de nota de serviço", OpcaoTexto},
    {"Faturamento", " Pedido ", "OPERACAONOTAFATURAMENTO", "Operação de nota de faturamento", OpcaoTexto},
    {"Faturamento", " Pedido ", "USARVINCIMAGENS", "Usar vínculo de imagens", OpcaoMarca},
    {"Faturamento", " Emissão da Nota Fiscal ", "PERMITEALTERACAODADOSNF", "Permitir alterar os dados da nota", OpcaoMarca},
    {"Faturamento", " Emissão da Nota Fiscal ", "ATIVAIMPRESPELHO", "Ativa Impressão descondensada (NF e Orçamento)", OpcaoMarca},
    {"Faturamento", " Emissão da Nota Fiscal ", "ALTERAPRECOATENDPEDVENDA", "Alterar preço no atendimento do pedido", OpcaoMarca},
    {"Faturamento", " Emissão da Nota Fiscal ", "UTILIZACONFIGURACAOIMPRESSORA", "Utilizar configuração da Impressora", OpcaoMarca},
    {"Faturamento", " Emissão da Nota Fiscal ", "NUMPADRAOSAP", "Numeração padrão SAP", OpcaoMarca},
    {"Faturamento", " Emissão da Nota Fiscal ", "AUTOMATIZAATENDPEDVENDA", "Automatizar o atendimento do pedido", OpcaoMarca},
    {"Faturamento", " Emissão da Nota Fiscal ", "UTILIZALOCALORIGDESTESTQ", "Utilizar local de origem/destino", OpcaoMarca},
    {"Faturamento", " Emissão da Nota Fiscal ", "RESPQTITENSPORNF", "Respeitar quantidade de itens por nota", OpcaoMarca},
    {"Geral", "Workflow", "UTILIARWORKFLOW", "Utilizar Workflow", OpcaoMarca},
    {"Geral", "Integração Contábil", "MALHACONTUSARCCTACCUSTAPROP", "Usar conta do centro de custo da apropriação", OpcaoMarca},
    {"Geral", "Índice Padrão do País", "INDICEPADRAOPAIS", "Índice", OpcaoTexto},
    {"Geral", "Diretorio Temporario do Sistema", "DIRETORIOTEMPORARIOPADRAO", "Diretório", OpcaoTexto},
    {"Geral", "Configuração do Link da NFE", "LINKNFELETRONICA",
     "Configuração do Link da Nota Fiscal Eletronica (use  @NF, @CCM, @COD para definir a posição das mesmas)", OpcaoTexto},
    {"Geral", "Controle de Exceções", "UTILIZARCONTROLEEXCECOES", "Utilizar controle de exceções", OpcaoMarca},
    {"Geral", "Kova Ambiente", "CAMPOSCONFIDENCIAIS", "Campos confidenciais", OpcaoMarca},
    {"Geral", "Kova Ambiente", "TIPOFILTROUNICO", "Tipo de filtro único", OpcaoMarca},
    {"Geral", "Kova Ambiente", "RESPEITAROPNFEMPRESA", "Respeitar a operação da nota da empresa", OpcaoMarca},
    {"Geral", "Kova Ambiente", "LIBERARADTOCTBE", "Liberar adiantamento no CT-e", OpcaoMarca},
    {"Geral", "Kova Ambiente", "HORARIOVERAO", "Horário de verão", OpcaoMarca},
    {"Geral", "Kova Ambiente", "TABPRECOMEDIOSIMP", "Tab. Custo Médio Simplificada", OpcaoMarca},
    {"Geral", "Kova Ambiente", "OPERFISICACENTRALIZADA", "Operação física centralizada", OpcaoMarca},
    {"Geral", "Kova Ambiente", "FILTROSOBRCLIFOR", "Filtros obrigatórios de cliente/fornecedor", OpcaoMarca},
    {"Geral", "Kova Ambiente", "VALIDARCAMPOSTRANSP", "Validar os campos da transportadora", OpcaoMarca},
    {"Contratos", "", "HABILITARPRECOCUSTOITEM", "Habilitar preço de custo do item", OpcaoMarca},
    {"Contratos", "", "HABILITARLICENCABUSCACONTRATO", "Habilitar licença na busca de contrato", OpcaoMarca},
    {"Contratos", "", "HABILITARVLRMANUTSTATUSCONDCOM", "Habilitar valor de manutenção por situação", OpcaoMarca},
    {"Contratos", "", "DIRETORIOCONTRATOPADRAO", "Diretório padrão dos contratos", OpcaoTexto},
    {"Contratos", "", "FK_INDICECONTRATO", "Índice do contrato", OpcaoTexto},
    {"Contratos", "", "OBRIGATORIOINFORHORIMETRO", "Obrigatório informar o horímetro", OpcaoMarca},
    {"Outras", "E-mail Padrão", "INTERCHANGESERVIDOR", "Servidor", OpcaoTexto},
    {"Outras", "E-mail Padrão", "INTERCHANGEUSUARIO", "Usuario", OpcaoTexto},
    {"Outras", "E-mail Padrão", "INTERCHANGEBANCO", "Porta", OpcaoTexto},
};

const char* const Paginas[] = {"Compras", "Vendas", "Estoque", "Financeiro", "Faturamento", "Geral", "Contratos", "Outras"};

// A page's input controls (not hidden on purpose): what decides whether its tab shows.
bool TemControles(QWidget* pagina)
{
    for (QWidget* w : pagina->findChildren<QWidget*>()) {
        if (!(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
              qobject_cast<QAbstractSpinBox*>(w)))
            continue;
        if (!w->isHidden() || w->objectName() == QLatin1String("dbGERAMSGITEMOS"))
            return true;
    }
    return false;
}

} // namespace frmconfigadm


TFrmConfigAdm::TFrmConfigAdm(QWidget* parent) : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("FrmConfigAdm"));
    SetCaption(QStringLiteral("Configurações do Sistema"));
    resize(900, 640);
    qConfig = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM CONFIGGERAL"), this);
    qConfig->SetRefreshCache(false);
    DS = new TKxDataSource(this);
    DS->SetDataSet(qConfig);

    auto* layout = new QVBoxLayout(this);
    pgcConfig = new QTabWidget(this);
    pgcConfig->setObjectName(QStringLiteral("pgcConfig"));
    layout->addWidget(pgcConfig);

    QHash<QString, QVBoxLayout*> paginas;
    QHash<QString, QGridLayout*> grupos;
    QHash<QString, QGroupBox*> caixas;
    for (const char* nome : frmconfigadm::Paginas) {
        auto* rolagem = new QScrollArea(pgcConfig);
        rolagem->setWidgetResizable(true);
        rolagem->setFrameShape(QFrame::NoFrame);
        auto* pagina = new QWidget(rolagem);
        pagina->setObjectName(QStringLiteral("ts") + QString::fromUtf8(nome));
        auto* colunas = new QVBoxLayout(pagina);
        rolagem->setWidget(pagina);
        pgcConfig->addTab(rolagem, QString::fromUtf8(nome));
        paginas.insert(QString::fromUtf8(nome), colunas);
    }
    for (const frmconfigadm::TOpcao& opcao : frmconfigadm::Opcoes) {
        const QString pagina = QString::fromUtf8(opcao.Pagina);
        const QString chave = pagina + QLatin1Char('|') + QString::fromUtf8(opcao.Grupo);
        QGridLayout* grade = grupos.value(chave);
        if (!grade) {
            QVBoxLayout* colunas = paginas.value(pagina);
            auto* caixa = new QGroupBox(QString::fromUtf8(opcao.Grupo), colunas->parentWidget());
            grade = new QGridLayout(caixa);
            colunas->addWidget(caixa);
            grupos.insert(chave, grade);
            caixas.insert(chave, caixa);
        }
        QWidget* pai = grade->parentWidget();
        const QString coluna = QString::fromLatin1(opcao.Coluna);
        const QString rotulo = QString::fromUtf8(opcao.Rotulo);
        QWidget* controle = nullptr;
        if (opcao.Tipo == frmconfigadm::OpcaoMarca) {
            auto* marca = new TKxDbCheckBox(pai);
            marca->setText(rotulo);
            marca->SetValueChecked(QStringLiteral("1"));
            marca->SetValueUnchecked(QStringLiteral("0"));
            marca->SetDataSource(DS);
            marca->SetDataField(coluna);
            controle = marca;
            const int n = grade->count();
            grade->addWidget(marca, n / 2, n % 2);
        } else {
            auto* edit = new TKxDBEdit(pai);
            edit->SetCaption(rotulo);
            edit->SetDataSource(DS);
            edit->SetDataField(coluna);
            controle = edit;
            grade->addWidget(edit, grade->rowCount(), 0, 1, 2);
        }
        controle->setObjectName(QStringLiteral("db") + coluna);
        m_controles.insert(coluna, controle);
    }

    // The receiving deadline mode, above its tolerance.
    {
        QGridLayout* grade = grupos.value(QStringLiteral("Estoque| Recebimento Físico "));
        auto* prazo = new QGroupBox(QStringLiteral("Prazo de entrega"), grade->parentWidget());
        auto* linha = new QHBoxLayout(prazo);
        cbRecFisicoPrazoEntrega = new TKxDBComboBox(prazo);
        cbRecFisicoPrazoEntrega->setObjectName(QStringLiteral("cbRecFisicoPrazoEntrega"));
        cbRecFisicoPrazoEntrega->SetItems({QStringLiteral("Automático"), QStringLiteral("Manual")});
        cbRecFisicoPrazoEntrega->SetItemsKey({QStringLiteral("0"), QStringLiteral("1")});
        cbRecFisicoPrazoEntrega->SetDataSource(DS);
        cbRecFisicoPrazoEntrega->SetDataField(QStringLiteral("RECFISICOPRAZOENTREGA"));
        linha->addWidget(cbRecFisicoPrazoEntrega);
        linha->addWidget(m_controles.value(QStringLiteral("RECFISTOLERANCIAPRAZOENTREGA")));
        grade->addWidget(prazo, grade->rowCount(), 0, 1, 2);
        m_controles.insert(QStringLiteral("RECFISICOPRAZOENTREGA"), cbRecFisicoPrazoEntrega);
    }
    // The platform the program runs on.
    {
        QGridLayout* grade = grupos.value(QStringLiteral("Geral|Kova Ambiente"));
        cbKovaPlataforma = new TKxDBComboBox(grade->parentWidget());
        cbKovaPlataforma->setObjectName(QStringLiteral("cbKovaPlataforma"));
        cbKovaPlataforma->SetItems({QStringLiteral("Windows"), QStringLiteral("Linux (Wine)")});
        cbKovaPlataforma->SetItemsKey({QStringLiteral("0"), QStringLiteral("1")});
        cbKovaPlataforma->SetDataSource(DS);
        cbKovaPlataforma->SetDataField(QStringLiteral("KOVAPLATAFORMA"));
        auto* linha = new QHBoxLayout;
        linha->addWidget(new QLabel(QStringLiteral("Plataforma"), grade->parentWidget()));
        linha->addWidget(cbKovaPlataforma, 1);
        grade->addLayout(linha, grade->rowCount(), 0, 1, 2);
        m_controles.insert(QStringLiteral("KOVAPLATAFORMA"), cbKovaPlataforma);
    }
    // The country's default index, chosen from the index list.
    {
        QGridLayout* grade = grupos.value(QStringLiteral("Geral|Índice Padrão do País"));
        btnSelecionaIndice = new TLookUpForm(grade->parentWidget());
        btnSelecionaIndice->setObjectName(QStringLiteral("btnSelecionaIndice"));
        btnSelecionaIndice->setText(QStringLiteral("Selecionar Índice"));
        btnSelecionaIndice->SetSQL({QStringLiteral("SELECT pk_indice as \"Código\", descricao  FROM allIndice")});
        btnSelecionaIndice->ReturnFromField = QStringLiteral("Código");
        btnSelecionaIndice->SetReturnToEdit(qobject_cast<QLineEdit*>(m_controles.value(QStringLiteral("INDICEPADRAOPAIS"))));
        grade->addWidget(btnSelecionaIndice, grade->rowCount(), 0);
    }
    // The mail password: typed hidden, never read back into the edit.
    {
        QGridLayout* grade = grupos.value(QStringLiteral("Outras|E-mail Padrão"));
        edtSenhaEmail = new TKxEdit(grade->parentWidget());
        edtSenhaEmail->setObjectName(QStringLiteral("edtSenhaEmail"));
        edtSenhaEmail->SetCaption(QStringLiteral("Senha"));
        edtSenhaEmail->setEchoMode(QLineEdit::Password);
        edtSenhaEmail->setPlaceholderText(QStringLiteral("(em branco mantém a senha gravada)"));
        grade->addWidget(edtSenhaEmail, grade->rowCount(), 0, 1, 2);
    }
    // The change-log purge and the logged tables.
    {
        QVBoxLayout* colunas = paginas.value(QStringLiteral("Geral"));
        auto* caixa = new QGroupBox(QStringLiteral("Limpeza de Log"), colunas->parentWidget());
        auto* linha = new QHBoxLayout(caixa);
        edtLogDe = new QDateEdit(caixa);
        edtLogAte = new QDateEdit(caixa);
        for (QDateEdit* data : {edtLogDe, edtLogAte}) {
            data->setCalendarPopup(true);
            data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        }
        edtLogDe->setObjectName(QStringLiteral("edtLogDe"));
        edtLogAte->setObjectName(QStringLiteral("edtLogAte"));
        btnLimpaLog = new QPushButton(QStringLiteral("Ok"), caixa);
        btnLimpaLog->setObjectName(QStringLiteral("btnLimpaLog"));
        btnTabelasLog = new QPushButton(QStringLiteral("Ativar Log's do Sistema"), caixa);
        btnTabelasLog->setObjectName(QStringLiteral("btnTabelasLog"));
        linha->addWidget(new QLabel(QStringLiteral("De"), caixa));
        linha->addWidget(edtLogDe);
        linha->addWidget(new QLabel(QStringLiteral("Até"), caixa));
        linha->addWidget(edtLogAte);
        linha->addWidget(btnLimpaLog);
        linha->addStretch();
        linha->addWidget(btnTabelasLog);
        colunas->addWidget(caixa);

        auto* botoes = new QHBoxLayout;
        btnKovaReport = new QPushButton(QStringLiteral("Kova Report"), colunas->parentWidget());
        btnKovaReport->setObjectName(QStringLiteral("btnKovaReport"));
        btnCorrecoes = new QPushButton(QStringLiteral("Correções do Sistema"), colunas->parentWidget());
        btnCorrecoes->setObjectName(QStringLiteral("btnCorrecoes"));
        botoes->addWidget(btnKovaReport);
        botoes->addWidget(btnCorrecoes);
        botoes->addStretch();
        colunas->addLayout(botoes);
    }
    // The note renumbering, beside the note options.
    {
        QGridLayout* grade = grupos.value(QStringLiteral("Faturamento| Emissão da Nota Fiscal "));
        btnCorrigeNF = new QPushButton(QStringLiteral("Corrige NF"), grade->parentWidget());
        btnCorrigeNF->setObjectName(QStringLiteral("btnCorrigeNF"));
        grade->addWidget(btnCorrigeNF, grade->rowCount(), 0);
    }
    for (auto it = paginas.cbegin(); it != paginas.cend(); ++it)
        it.value()->addStretch();
    tsInstrucoes = new QWidget(pgcConfig);
    auto* instrucoes = new QVBoxLayout(tsInstrucoes);
    instrucoes->addWidget(new QLabel(QStringLiteral("Cada opção grava a coluna de mesmo significado da configuração geral."),
                                     tsInstrucoes));
    pgcConfig->addTab(tsInstrucoes, QStringLiteral("INSTRUÇÕES DE USO DO FORMULÁRIO"));

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    rodape->addWidget(btnOK);
    rodape->addWidget(btnCancelar);
    layout->addLayout(rodape);

    const auto protegido = [this](void (TFrmConfigAdm::*acao)()) {
        return [this, acao] {
            KxProtege([&] {
                (this->*acao)();
            });
        };
    };
    connect(btnOK, &QPushButton::clicked, this, protegido(&TFrmConfigAdm::Confirma));
    connect(btnCancelar, &QPushButton::clicked, this, protegido(&TFrmConfigAdm::Cancela));
    connect(btnLimpaLog, &QPushButton::clicked, this, protegido(&TFrmConfigAdm::LimpaLog));
    connect(btnTabelasLog, &QPushButton::clicked, this, protegido(&TFrmConfigAdm::AbreTabelasLog));
    connect(btnCorrecoes, &QPushButton::clicked, this, protegido(&TFrmConfigAdm::AbreCorrecoes));
    connect(btnKovaReport, &QPushButton::clicked, this, protegido(&TFrmConfigAdm::AbreKovaReport));
    connect(btnCorrigeNF, &QPushButton::clicked, this, protegido(&TFrmConfigAdm::AbreCorrigeNF));

    connect(cbRecFisicoPrazoEntrega, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { RegraTolerancia(); });
    connect(Check("UTILIZACONFIGURACAOIMPRESSORA"), &QCheckBox::toggled, this, [this] { RegraImpressora(); });
    connect(Check("RETDEVBAIXAFIN"), &QCheckBox::toggled, this, [this] { RegraBaixaFinanceira(); });
    connect(Check("INFORMAROSNOITEM"), &QCheckBox::toggled, this, [this] { RegraMensagemOs(); });
    // The code comes from the codifier or is made automatically, never both.
    connect(Check("USARCODIFICADOR"), &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado)
            Desmarca("GERACODIGOAUTOMATICO");
    });
    connect(Check("GERACODIGOAUTOMATICO"), &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado)
            Desmarca("USARCODIFICADOR");
    });

    const bool administrador = GetCooperador() && GetCooperador()->IsAdmin();
    btnCorrigeNF->setVisible(administrador && TScreenRegistry::IsRegistered(QStringLiteral("TFrmAtualizaNumeroNota")));
    btnKovaReport->setVisible(administrador && TScreenRegistry::IsRegistered(QStringLiteral("TFrmKovaReports")));
    pgcConfig->setCurrentIndex(0);
}

TFrmConfigAdm::~TFrmConfigAdm() = default;

const QString TFrmConfigAdm::SenhaEmailIlegivel =
    QStringLiteral("(a senha gravada não pode ser aberta com a chave desta instalação: digite-a novamente)");

QWidget* TFrmConfigAdm::Controle(const QString& coluna) const
{
    return m_controles.value(coluna.toUpper()).data();
}

TKxDbCheckBox* TFrmConfigAdm::Check(const char* coluna) const
{
    return qobject_cast<TKxDbCheckBox*>(m_controles.value(QString::fromLatin1(coluna)).data());
}

void TFrmConfigAdm::FormShow()
{
    TFormPadraoGeral::FormShow();
    if (!qConfig->Active())
        qConfig->Open();
    if (!qConfig->IsEmpty() && qConfig->State() == dsBrowse)
        qConfig->Edit();
    // An option never set reads as unchecked, not as the grey third state.
    if (qConfig->State() == dsEdit)
        for (auto it = m_controles.cbegin(); it != m_controles.cend(); ++it)
            if (qobject_cast<TKxDbCheckBox*>(it.value().data()))
                if (TKxField* campo = qConfig->FindField(it.key()); campo && campo->IsNull())
                    campo->SetAsString(QStringLiteral("0"));
    for (int i = 0; i < pgcConfig->count(); ++i) {
        QWidget* pagina = pgcConfig->widget(i);
        pgcConfig->setTabVisible(i, pagina != tsInstrucoes && frmconfigadm::TemControles(pagina));
    }
    for (TKxDBComboBox* combo : {cbRecFisicoPrazoEntrega, cbKovaPlataforma})
        if (combo->currentIndex() < 0)
            combo->setCurrentIndex(0);
    RegraTolerancia();
    RegraBaixaFinanceira();
    RegraImpressora();
    RegraMensagemOs();
    edtSenhaEmail->clear();
    // A password this installation's key cannot open is said so where it is typed.
    const TKxField* senhaGravada = qConfig->FindField(QStringLiteral("INTERCHANGESENHA"));
    const bool ilegivel = senhaGravada && !senhaGravada->IsNull()
                          && !TCofreSegredos::Decifra(senhaGravada->AsString(), TCofreSegredos::TFormaAntiga::Clara);
    edtSenhaEmail->setPlaceholderText(ilegivel ? SenhaEmailIlegivel : QStringLiteral("(em branco mantém a senha gravada)"));
    btnSelecionaIndice->setText(QStringLiteral("Selecionar Índice"));
    const QDate hoje = QDate::currentDate();
    edtLogDe->setDate(hoje);
    edtLogAte->setDate(hoje);
}

void TFrmConfigAdm::Desmarca(const char* coluna)
{
    // As a click does, so that the row takes the change when it is posted
    // (a disabled box takes no click: rules uncheck before they disable).
    TKxDbCheckBox* marca = Check(coluna);
    if (marca->isChecked())
        marca->click();
}

void TFrmConfigAdm::RegraTolerancia()
{
    TKxDbCheckBox* tolerancia = Check("RECFISTOLERANCIAPRAZOENTREGA");
    const bool manual = cbRecFisicoPrazoEntrega->currentIndex() == 1;
    if (!manual)
        Desmarca("RECFISTOLERANCIAPRAZOENTREGA");
    tolerancia->setEnabled(manual);
}

void TFrmConfigAdm::RegraImpressora()
{
    TKxDbCheckBox* espelho = Check("ATIVAIMPRESPELHO");
    const bool impressora = Check("UTILIZACONFIGURACAOIMPRESSORA")->isChecked();
    if (impressora)
        Desmarca("ATIVAIMPRESPELHO");
    espelho->setEnabled(!impressora);
}

void TFrmConfigAdm::RegraBaixaFinanceira()
{
    TKxDbCheckBox* rateio = Check("RATEIORETDEVBAIXAFIN");
    const bool baixa = Check("RETDEVBAIXAFIN")->isChecked();
    if (!baixa)
        Desmarca("RATEIORETDEVBAIXAFIN");
    rateio->setEnabled(baixa);
}

void TFrmConfigAdm::RegraMensagemOs()
{
    Check("GERAMSGITEMOS")->setVisible(Check("INFORMAROSNOITEM")->isChecked());
}

void TFrmConfigAdm::Confirma()
{
    if (qConfig->Active()) {
        const QString senha = edtSenhaEmail->text();
        if (!senha.isEmpty()) {
            if (qConfig->State() == dsBrowse)
                qConfig->Edit();
            // The mail sender replays it: kept encrypted under the installation's key.
            TKxField* campo = qConfig->FieldByName(QStringLiteral("INTERCHANGESENHA"));
            if (campo->Size() > 0 && TCofreSegredos::TamanhoCifrado(senha) > campo->Size())
                throw EKxError(QStringLiteral("-A senha do e-mail é longa demais!"));
            campo->SetAsString(TCofreSegredos::Cifra(senha));
        }
        if (qConfig->State() == dsEdit || qConfig->State() == dsInsert)
            qConfig->Post();
        try {
            qConfig->ApplyChanges();
        } catch (...) {
            if (!qConfig->IsEmpty())
                qConfig->Edit();
            throw;
        }
        edtSenhaEmail->clear();
    }
    close();
}

void TFrmConfigAdm::Cancela()
{
    if (qConfig->Active()) {
        if (qConfig->State() == dsEdit || qConfig->State() == dsInsert)
            qConfig->Cancel();
        qConfig->CancelUpdates();
    }
    edtSenhaEmail->clear();
    close();
}

void TFrmConfigAdm::LimpaLog()
{
    const QDate de = edtLogDe->date();
    const QDate ate = edtLogAte->date();
    if (ate < de)
        throw EKxError(QStringLiteral("-A data final da limpeza é anterior à inicial."));
    if (Pergunta(QStringLiteral("Confirma a exclusão dos registros de LOGTABLE no período:\r\nDe: ") +
                 de.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" até ") +
                 ate.toString(QStringLiteral("dd/MM/yyyy"))) != IDYES)
        return;
    // Whole days: from the first day's start to before the day after the last.
    TKxConnection* conexao = GetDefaultConnection();
    kxsql::TTransacaoPropria transacao(conexao);
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM LOGTABLE WHERE CRIACAO >= :DE AND CRIACAO < :DEPOIS"),
                {{QStringLiteral("DE"), QDateTime(de, QTime(0, 0))},
                 {QStringLiteral("DEPOIS"), QDateTime(ate.addDays(1), QTime(0, 0))}});
    transacao.Commit();
    Mensagem(QStringLiteral("Dados excluídos com sucesso!"));
}

void TFrmConfigAdm::AbreTabelasLog()
{
    TFrmTabelasLog tabelas(this);
    tabelas.CreateForm();
    KxExecModal(&tabelas);
}

void TFrmConfigAdm::AbreCorrecoes()
{
    TFrmApplyPatch correcoes(this);
    correcoes.CreateForm();
    KxExecModal(&correcoes);
}

void TFrmConfigAdm::AbreRegistrada(const QString& classe)
{
    const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(classe);
    if (!entrada)
        return;
    std::unique_ptr<QWidget> tela(entrada->Create(nullptr));
    if (auto* form = qobject_cast<TFormPadraoGeral*>(tela.get()))
        form->CreateForm();
    if (auto* dialogo = qobject_cast<QDialog*>(tela.get()))
        KxExecModal(dialogo);
}

void TFrmConfigAdm::AbreKovaReport()
{
    if (GetCooperador() && GetCooperador()->IsAdmin())
        AbreRegistrada(QStringLiteral("TFrmKovaReports"));
}

void TFrmConfigAdm::AbreCorrigeNF()
{
    if (GetCooperador() && GetCooperador()->IsAdmin())
        AbreRegistrada(QStringLiteral("TFrmAtualizaNumeroNota"));
}
