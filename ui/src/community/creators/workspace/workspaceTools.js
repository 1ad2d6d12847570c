// The workspace's tool sections, loaded together the first time one of them opens.
export { ProjectClaimsTool } from './ProjectClaimsTool.jsx';
export { CreatorUpdatesTool } from './CreatorUpdatesTool.jsx';
export { BrandingMediaTool } from '../../workspace/BrandingMediaTool.jsx';
export { CreatorTeamTool } from '../../workspace/CreatorTeamTool.jsx';
