// The fixed table of AI providers the user can choose from, in the order of
// the provider select. A row gives the provider's wire protocol, its preset
// endpoint (editable by the user) and its preset models; only the first
// model is used, as the model of a configuration that stores none.

/** The three wire protocols the back end speaks. */
export type AiProtocol = 'openai' | 'anthropic' | 'gemini';

export interface AiProvider {
  /** Stable key: stored in the configuration, sent as `provider`, names the stored key. */
  id: string;
  /** Display name in the provider select and the dialog's header. */
  name: string;
  protocol: AiProtocol;
  /** Preset endpoint: scheme, host, optional port and path, no trailing slash. */
  baseUrl: string;
  models: readonly string[];
  /** Whether an API key is needed; always taken from the row, never stored. */
  requiresKey: boolean;
}

const openai = (
  id: string,
  name: string,
  baseUrl: string,
  models: readonly string[],
): AiProvider => ({ id, name, protocol: 'openai', baseUrl, models, requiresKey: true });

export const aiProviders: readonly AiProvider[] = [
  openai('deepseek', 'DeepSeek', 'https://api.deepseek.com', [
    'deepseek-chat',
    'deepseek-reasoner',
  ]),
  openai('zhipu', '智谱 GLM', 'https://open.bigmodel.cn/api/paas/v4', [
    'glm-5',
    'glm-4.5',
    'glm-4.5-air',
    'glm-4-flash',
  ]),
  openai('qwen', '通义千问 / 阿里云百炼', 'https://dashscope.aliyuncs.com/compatible-mode/v1', [
    'qwen3.8-max',
    'qwen-plus',
    'qwen-flash',
    'qwen-long',
  ]),
  openai('moonshot', 'Kimi / Moonshot', 'https://api.moonshot.cn/v1', [
    'kimi-k2.5',
    'moonshot-v1-8k',
    'moonshot-v1-32k',
    'moonshot-v1-128k',
  ]),
  openai('doubao', '豆包 / 火山方舟', 'https://ark.cn-beijing.volces.com/api/v3', [
    'doubao-seed-2-0-lite-260215',
    'doubao-seed-1-6-251015',
  ]),
  openai('siliconflow', '硅基流动', 'https://api.siliconflow.cn/v1', [
    'deepseek-ai/DeepSeek-V3.2',
    'Pro/deepseek-ai/DeepSeek-R1',
    'Qwen/Qwen3.6-27B',
  ]),
  openai('minimax', 'MiniMax', 'https://api.minimaxi.com/v1', ['MiniMax-Text-01']),
  openai('baichuan', '百川智能', 'https://api.baichuan-ai.com/v1', [
    'Baichuan2-Turbo',
    'Baichuan2-Turbo-192k',
  ]),
  openai('stepfun', '阶跃星辰', 'https://api.stepfun.com/v1', [
    'step-3.7-flash',
    'step-3.5-flash',
    'step-2-16k',
  ]),
  openai('yi', '零一万物 Yi', 'https://api.lingyiwanwu.com/v1', ['yi-lightning', 'yi-large']),
  openai('hunyuan', '腾讯混元 / TokenHub', 'https://api.hunyuan.cloud.tencent.com/v1', [
    'hy3-preview',
    'hunyuan-turbos-latest',
    'hunyuan-role-latest',
  ]),
  openai('qianfan', '百度千帆 / 文心', 'https://qianfan.baidubce.com/v2', [
    'ernie-4.0-turbo-8k',
    'ernie-3.5-8k',
    'deepseek-v3',
  ]),
  openai('spark', '讯飞星火', 'https://spark-api-open.xf-yun.com/v1', [
    '4.0Ultra',
    'generalv3.5',
    'generalv3',
    'lite',
  ]),
  openai('openai', 'OpenAI', 'https://api.openai.com/v1', [
    'gpt-4.1',
    'gpt-4.1-mini',
    'gpt-4o',
    'gpt-4o-mini',
  ]),
  {
    id: 'anthropic',
    name: 'Anthropic Claude',
    protocol: 'anthropic',
    baseUrl: 'https://api.anthropic.com/v1',
    models: ['claude-sonnet-4-5', 'claude-haiku-4-5'],
    requiresKey: true,
  },
  {
    id: 'gemini',
    name: 'Google Gemini',
    protocol: 'gemini',
    baseUrl: 'https://generativelanguage.googleapis.com/v1beta',
    models: ['gemini-2.5-pro', 'gemini-2.5-flash'],
    requiresKey: true,
  },
  openai('openrouter', 'OpenRouter', 'https://openrouter.ai/api/v1', [
    'openai/gpt-5-mini',
    'anthropic/claude-sonnet-4.5',
    'google/gemini-2.5-pro',
  ]),
  openai('groq', 'Groq', 'https://api.groq.com/openai/v1', [
    'llama-3.3-70b-versatile',
    'openai/gpt-oss-120b',
  ]),
  openai('mistral', 'Mistral AI', 'https://api.mistral.ai/v1', [
    'mistral-large-latest',
    'mistral-small-latest',
  ]),
  openai('xai', 'xAI Grok', 'https://api.x.ai/v1', ['grok-4', 'grok-3-mini']),
  // A model server on the user's own machine: the only row without a key.
  {
    id: 'ollama',
    name: 'Ollama（本地）',
    protocol: 'openai',
    baseUrl: 'http://127.0.0.1:11434/v1',
    models: ['qwen3', 'deepseek-r1', 'llama3.2'],
    requiresKey: false,
  },
  // The user enters the endpoint; it is used with a key stored for "custom".
  openai('custom', '自定义兼容接口', '', []),
];

/** The row with this id; an unknown id (the empty one too) gives the first row. */
export function getAiProvider(id: string): AiProvider {
  return aiProviders.find((row) => row.id === id) ?? aiProviders[0];
}

/**
 * Whether the provider with this id needs a key: the row's flag for a known
 * id, true for an id no row has (it is sent under its own name, like any
 * remote provider).
 */
export function providerRequiresKey(id: string): boolean {
  return aiProviders.find((row) => row.id === id)?.requiresKey ?? true;
}
